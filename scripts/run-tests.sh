#!/usr/bin/env bash
# Runs every test: the release build's suite, then the thread hand-overs under
# ThreadSanitizer, then the fuzz targets (regression files and a short run each).
# Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default
cmake --build --preset default
ctest --preset default

cmake --preset tsan
cmake --build --preset tsan --target CoreThreadTests StateTestsThreads ProcessorThreadTests WidgetsThreadTests EditorTestsThreads EditorThreadTests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan

scripts/run-fuzzers.sh
