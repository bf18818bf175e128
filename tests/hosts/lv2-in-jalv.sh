#!/usr/bin/env bash
# lv2-in-jalv.sh BUNDLE URI: an LV2 host with a generic control panel (jalv, on
# JACK's dummy driver and a virtual display) learns every parameter's value
# from the plug-in itself; such a host has nothing else to start from.
set -euo pipefail
bundle=$1
uri=$2
for tool in jalv.gtk3 jackd Xvfb; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done

work=$(mktemp -d)
display_script="$(dirname "$0")/../../scripts/test-display.sh"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$display_script" stop "$work/display"
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)
mkdir -p "$HOME"
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=127.0.0.1,localhost

# A JACK server and a display of this test's own.
export JACK_DEFAULT_SERVER="pellomir-$$" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jack.log" 2>&1 &
pids+=($!)
# The server picks a free display number; nothing else ends up on it.
"$display_script" start "$work/display"
export DISPLAY=$(cat "$work/display/display")
for _ in $(seq 1 50); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done

# jalv runs until the time-out ends it; what counts is what it dumped meanwhile.
jalv_status=0
timeout 6 jalv.gtk3 --generic-ui --dump "$uri" >"$work/jalv.log" 2>&1 || jalv_status=$?
echo "jalv ended with status $jalv_status"

# The dump shows each message the plug-in sent: "patch:property <...:Id> ;" then "patch:value ...".
reported=$(awk '/## Plugin => UI/ { fromPlugin = 1; next } /^## / { fromPlugin = 0 }
                fromPlugin && /patch:property/ { match ($0, /:[A-Za-z]+> ;/); id = substr ($0, RSTART + 1, RLENGTH - 4) }
                fromPlugin && /patch:value/ { match ($0, /"[^"]*"/); print id "=" substr ($0, RSTART + 1, RLENGTH - 2) + 0 }' "$work/jalv.log" | sort -u)

failed=0
for expected in On=1 Processing=-20 Intensity=4 Sharpness=-10 FrequencyRange=2 Quality=1 Mix=100 MakeupGain=0 OutputMode=0; do
    if grep -qx "$expected" <<<"$reported"; then
        echo "ok   $expected"
    else
        echo "FAIL $expected not reported"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || { echo "reported:"; echo "$reported"; tail -n 20 "$work/jalv.log"; }
exit $failed
