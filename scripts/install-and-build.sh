#!/usr/bin/env bash
# First command for a new user: installs the dependencies and builds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
