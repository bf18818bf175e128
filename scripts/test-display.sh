#!/usr/bin/env bash
# Starts or stops a virtual X display for tests. Everything it keeps lives in
# STATE_DIR (inside a build folder) and the server picks a free display number
# itself, so checkouts testing side by side on one machine never meet.
#   test-display.sh start STATE_DIR [ATOMS_PROGRAM]   |   test-display.sh stop STATE_DIR
# A started display leaves STATE_DIR/display (":N", what a test sets DISPLAY to)
# and STATE_DIR/pid.
set -euo pipefail

action=$1
dir=$2

# Ends the server this folder started, if it still runs. A server that picked
# its own number leaves no lock file, so it is told from a process that has
# since been given its pid (another checkout's server, say) by its standard
# output: the log in this folder.
stop_server() {
    if [ -f "$dir/pid" ]; then
        local pid log
        pid=$(cat "$dir/pid")
        log=$(readlink "/proc/$pid/fd/1" 2>/dev/null) || log=""
        if [ "$log" = "$(cd "$dir" && pwd -P)/xvfb.log" ] && kill "$pid" 2>/dev/null; then
            for _ in $(seq 1 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
    fi
    rm -f "$dir/pid" "$dir/display" "$dir/number"
}

case "$action" in
    start)
        # Left over from a run that was interrupted.
        stop_server
        mkdir -p "$dir"

        # The server writes its display number to fd 3 once it takes connections.
        # -noreset keeps the window-manager atoms alive between clients.
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp \
            3>"$dir/number" </dev/null >"$dir/xvfb.log" 2>&1 &
        pid=$!
        echo "$pid" > "$dir/pid"

        for _ in $(seq 1 100); do
            grep -q '^[0-9][0-9]*$' "$dir/number" 2>/dev/null && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if ! grep -q '^[0-9][0-9]*$' "$dir/number" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$dir/xvfb.log" >&2
            kill "$pid" 2>/dev/null || true
            rm -f "$dir/pid"
            exit 1
        fi
        echo ":$(cat "$dir/number")" > "$dir/display"

        if [ $# -ge 3 ]; then
            DISPLAY=$(cat "$dir/display") "$3"
        fi
        ;;
    stop)
        stop_server
        ;;
    *)
        echo "usage: $0 start|stop STATE_DIR [ATOMS_PROGRAM]" >&2
        exit 2
        ;;
esac
