#!/usr/bin/env bash
# ardour-session.sh VST3_BUNDLE LV2_BUNDLE LV2_URI: a headless session of a real
# DAW on the dummy backend loads both bundles from a private HOME.
set -euo pipefail
vst3=$1
lv2=$2
uri=$3

command -v ardour7-lua >/dev/null || { echo "ardour7-lua is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
cp -r "$vst3" "$HOME/.vst3/"
cp -r "$lv2" "$HOME/.lv2/"
# The plug-in's update check must not leave this machine.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=127.0.0.1,localhost

# Ardour finds a VST3 only once its scanner has cached it, and trusts the
# cache only when it is newer than the module: date the copies back.
find "$HOME/.vst3" "$HOME/.lv2" -exec touch -d '1 hour ago' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
ARDOUR_DLL_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner "$HOME/.vst3/$(basename "$vst3")"

output=$(timeout 300 ardour7-lua "$(dirname "$0")/ardour-session.lua" "$work/session" "$uri" 2>&1 || true)
grep -E "^(ok|FAIL) |ALL OK|FAILED|Error" <<<"$output" || true
grep -qx "ALL OK" <<<"$output"
