#!/usr/bin/env bash
# check-build-options.sh [cmake]: configures every combination of the tests and benchmarks
# options in throw-away folders; a benchmark that links what a combination leaves out fails here.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake_bin=${1:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for tests in ON OFF; do
  for bench in ON OFF; do
    dir="$work/tests-$tests-bench-$bench"
    if ! "$cmake_bin" -S "$top" -B "$dir" -G Ninja -DTWQZ_TESTS=$tests -DTWQZ_BENCH=$bench >"$dir.log" 2>&1; then
      echo "TWQZ_TESTS=$tests TWQZ_BENCH=$bench does not configure:"
      grep -A3 "Error" "$dir.log" || tail -20 "$dir.log"
      status=1
    fi
  done
done
exit $status
