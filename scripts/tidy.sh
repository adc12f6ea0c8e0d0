#!/usr/bin/env bash
# tidy.sh [build dir] [file regex]: runs clang-tidy (.clang-tidy) over the project's sources, using
# the compile commands of a configured build (default build-asan). Slow (minutes); run it by hand.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build-asan}
filter=${2:-"$top/(framework|frame|ovcore|src|src_tw_procs|src_twdata|support|platform|tools|test_support)/"}
[[ -f "$dir/compile_commands.json" ]] || { echo "no compile_commands.json in $dir: build first" >&2; exit 2; }
run-clang-tidy -p "$dir" -j "$(nproc)" -quiet "$filter" 2>/dev/null | grep -E 'warning:|error:' | sort -u
