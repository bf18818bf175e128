#!/usr/bin/env bash
# test-display-check.sh DISPLAY_SCRIPT ATOMS_PROGRAM: two displays started side
# by side take numbers of their own, stopping one leaves the other running, and
# a stopped display's server is gone (a server that picked its own number
# leaves no lock file to find it by).
set -euo pipefail
script=$1
atoms=$2
work=$(mktemp -d)
trap '"$script" stop "$work/a"; "$script" stop "$work/b"; rm -rf "$work"' EXIT

"$script" start "$work/a" "$atoms"
"$script" start "$work/b" "$atoms"
a=$(cat "$work/a/pid")
b=$(cat "$work/b/pid")
[ "$(cat "$work/a/display")" != "$(cat "$work/b/display")" ] || { echo "FAIL both took $(cat "$work/a/display")"; exit 1; }

"$script" stop "$work/a"
if kill -0 "$a" 2>/dev/null; then echo "FAIL the stopped display's server $a still runs"; exit 1; fi
kill -0 "$b" 2>/dev/null || { echo "FAIL stopping one display ended the other's server"; exit 1; }
DISPLAY=$(cat "$work/b/display") "$atoms" || { echo "FAIL the other display no longer answers"; exit 1; }

# A pid file that names someone else's process is not acted on.
sleep 60 &
other=$!
echo "$other" > "$work/a/pid"
"$script" stop "$work/a"
kill -0 "$other" 2>/dev/null || { echo "FAIL stop ended a process that was not its server"; exit 1; }
kill "$other"

"$script" stop "$work/b"
if kill -0 "$b" 2>/dev/null; then echo "FAIL the second display's server $b still runs"; exit 1; fi
echo "ok"
