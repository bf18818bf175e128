#!/usr/bin/env bash
# First command for a new user: installs the dependencies, builds the plug-ins,
# puts them into ~/.vst3 and ~/.lv2, and starts the standalone de-esser when
# there is a display to show it on.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
# Only what a user installs; the tests build their own with scripts/run-tests.sh.
cmake --build --preset default --target Pellomir2_VST3 Pellomir2_LV2 Pellomir2_Standalone -- --quiet
cmake --build --preset default --target install_plugins -- --quiet

standalone="build/Pellomir2_artefacts/Release/Standalone/Pellomir 2"
echo
echo "VST3: ~/.vst3/Pellomir 2.vst3"
echo "LV2:  ~/.lv2/Pellomir 2.lv2"
echo "Standalone: $standalone"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$standalone"
else
    echo "No display: start the standalone later with: \"$standalone\""
fi
