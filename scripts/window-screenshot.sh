#!/usr/bin/env bash
# Saves one X window as a PNG: window-screenshot.sh WINDOW_ID OUTPUT.png (DISPLAY set).
set -euo pipefail

xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmtopng > "$2"
