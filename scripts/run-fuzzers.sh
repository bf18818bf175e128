#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer and UBSan), runs every input
# that ever failed through its target, then fuzzes each target for a short
# bounded time from its seed corpus with a fixed seed. Fails on any finding;
# findings are written to build-fuzz/findings/.
#   PELLOMIR2_FUZZ_SECONDS  time per target (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${PELLOMIR2_FUZZ_SECONDS:-30}"
targets=(StateChunkFuzzer:state-chunk:state.dict PresetFileFuzzer:preset-file:state.dict
         ServiceReplyFuzzer:service-reply:reply.dict SettingsFileFuzzer:settings-file:settings.dict)

cmake --preset fuzz
cmake --build --preset fuzz --target "${targets[@]%%:*}"

export ASAN_OPTIONS="abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
findings=build-fuzz/findings
mkdir -p "$findings"

# A run's full output goes to a log beside the findings; a failing run shows its end.
run() {
    local log="$1"; shift
    if "$@" > "$log" 2>&1; then
        echo "  $(grep -E '^(Done|Executed)' "$log" | tail -n 1)"
    else
        tail -n 60 "$log"
        echo "fuzz run failed: $* (full output in $log)" >&2
        return 1
    fi
}

for entry in "${targets[@]}"; do
    IFS=: read -r target name dict <<< "$entry"
    binary="build-fuzz/fuzz/$target"

    echo "$target"
    # Each regression file once, as it is.
    run "$findings/$name-regressions.log" "$binary" -timeout=10 -artifact_prefix="$findings/$name-" fuzz/regressions/"$name"/*

    # New inputs go to a scratch folder; the seed corpus in the tree stays as it is.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    run "$findings/$name-fuzz.log" "$binary" -seed=1 -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=4096 -print_final_stats=1 \
        -dict="fuzz/$dict" -artifact_prefix="$findings/$name-" "$scratch" "fuzz/corpus/$name"
    rm -rf "$scratch"
    trap - EXIT
done
