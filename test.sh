#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (benchmarks built, so they keep compiling, not run),
# runs every test through CTest, then each fuzz target for a fixed count of inputs
# (scripts/fuzz.sh, a clang build in build-fuzz/). Unformatted code fails first
# (scripts/check-format.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
"$top/scripts/check-format.sh"
"$top/scripts/build.sh" "$top/build-asan" -DTWQZ_SANITIZE=ON -DTWQZ_BENCH=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$top/build-asan" && ctest --output-on-failure --parallel "${TWQZ_JOBS:-$(nproc)}" --timeout 600)
"$top/scripts/fuzz.sh"
