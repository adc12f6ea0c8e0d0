#!/usr/bin/env bash
# build.sh <build dir> [cmake options...]: configure once, then build incrementally.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$top" -B "$dir" -G Ninja "$@"
fi
# TWQZ_JOBS caps the parallel jobs when several builds share the machine.
cmake --build "$dir" --parallel "${TWQZ_JOBS:-$(nproc)}"
