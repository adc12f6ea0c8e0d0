#!/usr/bin/env bash
# build-asan.sh [targets...]: configures build-asan/ once and builds it (everything, or the targets
# named). One clang tree with AddressSanitizer and UndefinedBehaviorSanitizer serves the tests, the
# benchmarks (built so they keep compiling) and the libFuzzer targets, so nothing compiles twice.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build-asan"
# A tree configured with another compiler (an earlier GCC build) cannot switch in place.
if [[ -f "$dir/CMakeCache.txt" ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
  echo "build-asan/ was configured with another compiler: configuring it afresh with clang"
  rm -rf "$dir"
fi
if [[ ! -f "$dir/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DTWQZ_SANITIZE=ON -DTWQZ_BENCH=ON -DTWQZ_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# TWQZ_JOBS caps the parallel jobs when several builds share the machine.
cmake --build "$dir" --parallel "${TWQZ_JOBS:-$(nproc)}" ${1:+--target "$@"}
