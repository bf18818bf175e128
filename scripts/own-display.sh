# Sourced by the scripts that start the built standalone program: a virtual
# display of their own, with the window-manager atoms the framework needs.
#   start_own_display ATOMS_PROGRAM
# sets work (a fresh folder), DISPLAY and xvfb_pid; at exit the program whose
# pid is in app_pid and the server are ended and the folder removed.
start_own_display() {
    local atoms=$1
    work=$(mktemp -d)
    xvfb_pid=""
    app_pid=""
    trap stop_own_display EXIT

    # The server picks a free display number and writes it to fd 3.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(cat "$work/display")"
    "$atoms"
}

stop_own_display() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
