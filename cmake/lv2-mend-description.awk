# Mends the framework's LV2 description (dsp.ttl), block by block:
# - scale points of choice parameters are written as 0..1 fractions against a
#   range of 0..n-1; hosts match them against plain values, so scale them up;
# - an empty maker address becomes a file path in hosts: give it a mailto:
#   address, or leave the line out when the build has none.
function flush(    i, line, value, scale, points, steps)
{
    points = 0
    for (i = 1; i <= count; ++i)
        if (block[i] ~ /rdf:value /) ++points
    scale = (maximum > 1 && largestPoint <= 1 && points > 1)
    steps = points - 1
    for (i = 1; i <= count; ++i)
    {
        line = block[i]
        if (scale && line ~ /rdf:value [-0-9.e]+ ;/)
        {
            match (line, /[-0-9.e]+ ;/)
            value = substr (line, RSTART, RLENGTH - 2) + 0
            # point i of n sits at i / (n - 1): back to its index, then to its plain value
            value = int (value * steps + 0.5)
            line = substr (line, 1, RSTART - 1) sprintf ("%.10g", minimum + value * (maximum - minimum) / steps) " ;"
        }
        print line
    }
    count = 0; minimum = 0; maximum = 0; largestPoint = 0
}

/foaf:mbox </ {
    if (email == "")
        next
    sub (/<[^>]*>/, "<" (email ~ /^mailto:/ ? email : "mailto:" email) ">")
}

{
    block[++count] = $0
    if ($1 == "lv2:minimum") minimum = $2 + 0
    if ($1 == "lv2:maximum") maximum = $2 + 0
    if ($1 == "rdf:value" && $2 + 0 > largestPoint) largestPoint = $2 + 0
    if ($0 ~ / \.$/ || $0 == "") flush()
}

END { flush() }
