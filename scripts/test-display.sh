#!/usr/bin/env bash
# Starts or stops the virtual X display that the on-screen widget tests use.
#   test-display.sh start DISPLAY ATOMS_PROGRAM   |   test-display.sh stop DISPLAY
set -euo pipefail

action=$1
display=$2
number=${display#:}
pidfile="/tmp/pellomir2-xvfb-${number}.pid"

case "$action" in
    start)
        if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
            kill "$(cat "$pidfile")" || true
            sleep 0.5
        fi
        # -noreset keeps the window-manager atoms alive between clients.
        Xvfb "$display" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
        echo $! > "$pidfile"
        for _ in $(seq 1 50); do
            if DISPLAY="$display" "$3" 2>/dev/null; then
                exit 0
            fi
            sleep 0.1
        done
        echo "Xvfb did not start on $display" >&2
        exit 1
        ;;
    stop)
        if [ -f "$pidfile" ]; then
            kill "$(cat "$pidfile")" 2>/dev/null || true
            rm -f "$pidfile"
        fi
        ;;
esac
