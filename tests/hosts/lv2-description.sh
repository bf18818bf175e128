#!/usr/bin/env bash
# lv2-description.sh DESCRIBE BUNDLE: the build's LV2 description step, run again
# on a copy of the bundle, writes nothing into HOME.
set -euo pipefail
describe=$1
bundle=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
cp -r "$bundle" "$work/"
library=$(find "$work/$(basename "$bundle")" -name '*.so' | head -n 1)
HOME="$work/home" "$describe" "$library"

leftovers=$(find "$work/home" -mindepth 1)
[ -z "$leftovers" ] || { echo "the description step wrote into HOME:"; echo "$leftovers"; exit 1; }
