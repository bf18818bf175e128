#!/usr/bin/env bash
# Starts the built standalone on a virtual display of its own, with a fresh
# HOME, and saves its editor as the README's screenshot.
#   scripts/readme-screenshot.sh [BUILD_DIR] [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/own-display.sh

build=${1:-build}
output=${2:-docs/editor.png}
standalone="$build/Pellomir2_artefacts/Release/Standalone/Pellomir 2"
atoms="$build/tests/WindowManagerAtoms"

for f in "$standalone" "$atoms"; do
    [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done

start_own_display "$atoms"

mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$standalone" >/dev/null 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name "^Pellomir 2$" 2>/dev/null | head -n 1) || window=""
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the standalone window did not appear" >&2; exit 1; }

# Let the meters and the first paint settle.
sleep 2
mkdir -p "$(dirname "$output")"
scripts/window-screenshot.sh "$window" "$work/window.png"

# The editor fills the bottom of the window, under the standalone's own title bar.
pngtopnm "$work/window.png" > "$work/window.pnm"
read -r width height < <(pnmfile "$work/window.pnm" | sed -E 's/.* ([0-9]+) by ([0-9]+).*/\1 \2/')
editor_width=500
editor_height=650
pnmcut -left $(((width - editor_width) / 2)) -top $((height - editor_height)) -width $editor_width -height $editor_height \
    "$work/window.pnm" | pnmtopng > "$output"
echo "wrote $output"
