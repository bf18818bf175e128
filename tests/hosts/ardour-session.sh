#!/usr/bin/env bash
# ardour-session.sh PROBE VST3_BUNDLE LV2_BUNDLE LV2_URI [RUNS]: a real DAW,
# headless on the dummy backend, plays a voice with sibilant bursts through
# each bundle, at the defaults and with Processing set from the host, and
# exports it, RUNS times over (a crash may come only now and then). Every
# session must end cleanly, and every export must come out delayed by the
# reported latency and de-essed as in-process.
set -euo pipefail
probe=$1
vst3=$2
lv2=$3
uri=$4
runs=${5:-3}
here=$(cd "$(dirname "$0")" && pwd)

command -v ardour7-lua >/dev/null || { echo "ardour7-lua is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.config/ardour7/scripts"
cp -r "$vst3" "$HOME/.vst3/"
cp -r "$lv2" "$HOME/.lv2/"
# The plug-in's update check must not leave this machine.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=127.0.0.1,localhost
# Without a display the framework's message thread in the plug-in tries :0,
# and ends the host when that display, whoever's it is, goes away.
export DISPLAY=:65535

length=$("$probe" write "$work/input.wav")
cp "$here/ardour-player.lua" "$HOME/.config/ardour7/scripts/pellomir-test-player.lua"

# Ardour finds a VST3 only once its scanner has cached it, and trusts the
# cache only when it is newer than the module: date the copies back.
find "$HOME/.vst3" "$HOME/.lv2" -exec touch -d '1 hour ago' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
ARDOUR_DLL_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner "$HOME/.vst3/$(basename "$vst3")" >/dev/null

# This headless host itself crashes now and then while it tears its export
# down, with no plug-in at all too (scripts/ardour-crash-rate.sh counts how
# often): a session that ends in a crash is printed, with what the host printed
# last, and played again, up to five times (at the host's rate of about one
# session in eight, three tries would still fail about one CI run in fifty);
# one that never ends cleanly, or any failed check, fails the test.
failed=0
crashes=0
crashed=()
for run in $(seq 1 "$runs"); do
    for format in VST3 LV2; do
        for setting in defaults processing; do
            exports="$work/exports-$run"
            mkdir -p "$exports"
            for attempt in 1 2 3 4 5; do
                echo "== run $run of $runs: $format, $setting (attempt $attempt)"
                rm -rf "$work/session"
                status=0
                output=$(timeout 300 ardour7-lua "$here/ardour-session.lua" "$work/session" "$uri" "$length" \
                    "$exports" "$format" "$setting" 2>&1) || status=$?
                grep -E "^(ok|FAIL) |ALL OK|FAILED|rror:" <<<"$output" || echo "(the session printed no result lines)"
                [ "$status" -eq 0 ] && break
                crashes=$((crashes + 1))
                last=$(sed '/^\[ERROR\]: Ignored format/d' <<<"$output" | tail -n 4)
                echo "CRASH $crashes: run $run, $format, $setting, attempt $attempt of 5: the host exited" \
                    "with status $status; what it printed last:"
                sed 's/^/    /' <<<"$last"
                crashed+=("run $run, $format, $setting, attempt $attempt: status $status, $(tail -n 1 <<<"$last")")
            done
            if [ "$status" -ne 0 ]; then
                echo "FAIL $format, $setting: the host never ended cleanly"
                failed=1
                continue
            fi
            grep -qx "ALL OK" <<<"$output" || { failed=1; continue; }

            read -r _ file latency < <(grep "^export .*\.wav " <<<"$output")
            settings=()
            [ "$setting" = "defaults" ] || settings=(Processing=-40)
            "$probe" check "$work/input.wav" "$exports/$file" "$latency" "${settings[@]}" || failed=1
        done
    done
done
echo "host crashes: $crashes in $((runs * 4)) sessions"
for crash in "${crashed[@]}"; do echo "    $crash"; done
exit $failed
