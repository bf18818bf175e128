#!/usr/bin/env bash
# ardour-crash-rate.sh SESSIONS JOBS OUT VARIANT...: counts how many headless
# DAW sessions of the DAW test's shape (one stereo track, the Lua test player,
# the plug-in, one export, teardown) end in a crash.
#
#   VARIANT is NAME=FORMAT[:BUNDLE[:ID]], FORMAT one of VST3, LV2 or none (the
#   same session without a plug-in); ID names another plug-in than this one
#   (its VST3 name or LV2 URI). This one's LV2 URI comes from PELLOMIR2_LV2_URI.
#
# The variants run interleaved (session i of every variant before session i+1
# of any), JOBS at a time, so that each sees the same load. Every session's
# output stays in OUT/NAME/; OUT/results has one line per session and the
# summary is printed at the end.
#
#   scripts/ardour-crash-rate.sh 48 6 /tmp/rates before=VST3:/tmp/old/Pellomir\ 2.vst3 \
#       after=VST3:build/Pellomir2_artefacts/Release/VST3/Pellomir\ 2.vst3 none=none
set -euo pipefail
sessions=$1
jobs=$2
out=$3
shift 3
here=$(cd "$(dirname "$0")/.." && pwd)
uri=${PELLOMIR2_LV2_URI:-https://www.quorvane.invalid/plugins/pellomir-2}
length=124800 # the test player's signal, see tests/hosts/ardour-player.lua

command -v ardour7-lua >/dev/null || { echo "ardour7-lua is not installed"; exit 1; }
mkdir -p "$out"
: >"$out/results"

# One prepared HOME per variant with the bundle in place; each session runs in
# a fresh copy of it, where the VST3 scanner caches the bundle for that path.
names=()
for variant in "$@"; do
    name=${variant%%=*}
    plugin=${variant#*=}
    format=${plugin%%:*}
    bundle=
    id=
    [ "$plugin" != "$format" ] && bundle=${plugin#*:}
    if [[ $bundle == *:* ]]; then
        id=${bundle#*:}
        bundle=${bundle%%:*}
    fi
    names+=("$name")
    template="$out/$name/home"
    rm -rf "$out/$name"
    mkdir -p "$template/.vst3" "$template/.lv2" "$template/.config/ardour7/scripts"
    cp "$here/tests/hosts/ardour-player.lua" "$template/.config/ardour7/scripts/pellomir-test-player.lua"
    echo "$format" >"$out/$name/format"
    echo "$id" >"$out/$name/id"
    case $format in
        VST3) cp -r "$bundle" "$template/.vst3/" ;;
        LV2) cp -r "$bundle" "$template/.lv2/" ;;
        none) ;;
        *) echo "unknown format $format"; exit 1 ;;
    esac
done

# One session: NAME INDEX. Prints "NAME INDEX RESULT STATUS LAST-LINE".
run_one() {
    local name=$1 index=$2
    local format id work status=0 output result setting session_uri=$uri
    local extra=()
    format=$(cat "$out/$name/format")
    id=$(cat "$out/$name/id")
    if [ -n "$id" ]; then
        if [ "$format" = LV2 ]; then session_uri=$id; else extra=("$id"); fi
    fi
    work=$(mktemp -d)
    cp -a "$out/$name/home" "$work/home"
    # Ardour trusts its scanner's cache only when it is newer than the module.
    find "$work/home/.vst3" "$work/home/.lv2" -exec touch -d '1 hour ago' {} +
    if [ "$format" = VST3 ]; then
        HOME="$work/home" LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 \
        ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 \
            timeout 120 /usr/lib/ardour7/ardour-vst3-scanner "$work/home/.vst3/"*.vst3 >/dev/null 2>&1 \
            || echo "$name $index: the VST3 scanner failed; the session will say how" >&2
    fi
    mkdir -p "$work/exports"
    setting=defaults
    [ $((index % 2)) -eq 0 ] || setting=processing
    # No display: see tests/hosts/ardour-session.sh.
    output=$(HOME="$work/home" DISPLAY=:65535 http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 \
        no_proxy=127.0.0.1,localhost timeout 300 ardour7-lua "$here/tests/hosts/ardour-session.lua" \
        "$work/session" "$session_uri" "$length" "$work/exports" "$format" "$setting" "${extra[@]}" 2>&1) || status=$?
    printf '%s\n' "$output" >"$out/$name/session-$index.log"
    if [ "$status" -eq 0 ] && grep -qx "ALL OK" <<<"$output"; then
        result=clean
    elif [ "$status" -eq 124 ]; then
        result=hung
    elif [ "$status" -gt 124 ] || grep -qE "free\(\)|munmap_chunk|corrupted|double free|Segmentation|Aborted" <<<"$output"; then
        result=crash
    else
        result=failed
    fi
    rm -rf "$work"
    echo "$name $index $result $status $(grep -v '^$' <<<"$output" | tail -n 1)"
}
export -f run_one
export out here uri length

for index in $(seq 1 "$sessions"); do
    for name in "${names[@]}"; do
        printf '%s\0%s\0' "$name" "$index"
    done
done | xargs -0 -n 2 -P "$jobs" bash -c 'run_one "$0" "$1"' | tee -a "$out/results"

# Sessions of NAME in the results, of one RESULT kind if given.
count() { awk -v name="$1" -v kind="${2:-}" '$1 == name && (kind == "" || $3 == kind) { n++ } END { print n + 0 }' "$out/results"; }

echo
for name in "${names[@]}"; do
    total=$(count "$name")
    crashed=$(count "$name" crash)
    hung=$(count "$name" hung)
    failed=$(count "$name" failed)
    echo "$name: $crashed of $total sessions crashed, $hung hung, $failed failed a check"
done
