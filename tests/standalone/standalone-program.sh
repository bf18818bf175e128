#!/usr/bin/env bash
# standalone-program.sh STANDALONE ATOMS_PROGRAM: the built standalone program on
# a virtual display of its own, with a fresh HOME: its Options menu opens with
# items of the standard height, its Audio/MIDI Settings window opens from it,
# and on quitting it keeps its settings where the framework's program does.
set -euo pipefail
program=$1
atoms=$2
. "$(dirname "$0")/../../scripts/own-display.sh"

start_own_display "$atoms"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=127.0.0.1,localhost
mkdir -p "$HOME"
"$program" >"$work/program.log" 2>&1 &
app_pid=$!

# The first viewable window with this exact name, or nothing.
find_viewable() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Waits for the window; with a position, clicks there until the window shows,
# as a user clicks again when a busy program missed the first click (a menu
# also ignores a click in its first moments), but only while the window WITHIN
# (if named) is still viewable. Prints the window's id.
wait_for_window() {
    local name=$1 x=${2:-} y=${3:-} within=${4:-} id
    for _ in $(seq 1 30); do
        if [ -n "$x" ] && ! find_viewable "$name" >/dev/null \
           && { [ -z "$within" ] || xwininfo -id "$within" 2>/dev/null | grep -q IsViewable; }; then
            xdotool mousemove "$x" "$y" click 1
        fi
        for _ in $(seq 1 20); do
            id=$(find_viewable "$name") && { echo "$id"; return 0; }
            sleep 0.1
        done
    done
    echo "no window \"$name\"" >&2
    return 1
}

geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                       /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'; }

window=$(wait_for_window "Pellomir 2")
read -r x y _ _ < <(geometry "$window")

# Without a window manager the program takes focus only from a click into its
# window (the title text reacts to nothing), and a menu without focus closes.
xdotool mousemove $((x + 250)) $((y + 10)) click 1
# The Options button at the left of the title bar opens on the press.
menu=$(wait_for_window "menu" $((x + 30)) $((y + 12)))
read -r mx my mw mh < <(geometry "$menu")
echo "Options menu: ${mw} x ${mh}"
# Four items of 40 pixels, two separators of 10, a border of 10 above and below.
[ "$mh" -eq 200 ] || { echo "FAIL the menu is $mh pixels high, not 200"; exit 1; }
[ "$mw" -ge 200 ] || { echo "FAIL the menu is $mw pixels wide"; exit 1; }

# The first item, clicked while the menu is still open.
settings=$(wait_for_window "Audio/MIDI Settings" $((mx + mw / 2)) $((my + 10 + 20)) "$menu")
read -r _ _ sw sh < <(geometry "$settings")
echo "Audio/MIDI Settings: ${sw} x ${sh}"
[ "$sw" -ge 400 ] && [ "$sh" -ge 150 ] || { echo "FAIL the settings window is $sw x $sh"; exit 1; }

# Quitting as the desktop asks (SIGINT) saves the device setup and the last state.
kill -INT "$app_pid"
for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "FAIL the program did not quit"
    exit 1
fi
app_pid=""
[ -s "$HOME/.config/Pellomir 2.settings" ] || { echo "FAIL no $HOME/.config/Pellomir 2.settings"; exit 1; }
echo "ok"
