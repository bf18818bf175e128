#!/usr/bin/env bash
# lv2-in-lilv.sh BUNDLE URI: the bundle is found by its URI and shows its ports.
set -euo pipefail
bundle=$1
uri=$2
export LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)

lv2ls | grep -qxF "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }
info=$(lv2info "$uri")
echo "$info"
grep -q "Name: *Pellomir 2" <<<"$info"
grep -q "Designation: *http://lv2plug.in/ns/lv2core#latency" <<<"$info" || { echo "no latency port"; exit 1; }
for port in "Audio In 1" "Audio In 2" "Audio Out 1" "Audio Out 2"; do
    grep -q "$port" <<<"$info" || { echo "missing port $port"; exit 1; }
done
# An empty maker address would show as the bundle's own path.
if grep -q "Author Email" <<<"$info"; then
    echo "Author Email shown without an address"
    exit 1
fi
