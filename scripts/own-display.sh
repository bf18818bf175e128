# Sourced by the scripts that start the built standalone program: a virtual
# display of their own (scripts/test-display.sh, in a fresh folder), with the
# window-manager atoms the framework needs.
#   start_own_display ATOMS_PROGRAM
# sets work (a fresh folder), DISPLAY and app_pid; at exit the program whose
# pid is in app_pid and the server are ended and the folder removed.
own_display_script="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/test-display.sh"

start_own_display() {
    local atoms=$1
    work=$(mktemp -d)
    app_pid=""
    trap stop_own_display EXIT

    "$own_display_script" start "$work/display" "$atoms"
    DISPLAY=$(cat "$work/display/display")
    export DISPLAY
}

stop_own_display() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    "$own_display_script" stop "$work/display"
    wait 2>/dev/null || true
    rm -rf "$work"
}
