#!/usr/bin/env bash
# First command for a new user: installs the dependencies, builds the plug-ins,
# puts them into ~/.vst3 and ~/.lv2, and starts the standalone de-esser when
# there is a display to show it on.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
cmake --build --preset default --target install_plugins

standalone="build/Pellomir2_artefacts/Release/Standalone/Pellomir 2"
echo
echo "VST3: ~/.vst3/Pellomir 2.vst3"
echo "LV2:  ~/.lv2/Pellomir 2.lv2"
echo "Standalone: $standalone"

if [ -n "${DISPLAY:-}" ] && [ -t 1 ]; then
    exec "$standalone"
else
    echo "No display: start the standalone later with: \"$standalone\""
fi
