#!/usr/bin/env bash
# check-build-options.sh [--build] [cmake]: configures every combination of the tests and
# benchmarks options in throw-away folders; a benchmark that links what a combination leaves
# out fails here. With --build each combination is also built whole (slow: four builds, so not
# part of ./test.sh; ccache, when installed, makes the second to fourth cheap).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=0
if [[ ${1:-} == --build ]]; then
  build=1
  shift
fi
cmake_bin=${1:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
launcher=()
if ((build)) && command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
status=0
for tests in ON OFF; do
  for bench in ON OFF; do
    dir="$work/tests-$tests-bench-$bench"
    if ! "$cmake_bin" -S "$top" -B "$dir" -G Ninja -DTWQZ_TESTS=$tests -DTWQZ_BENCH=$bench "${launcher[@]}" \
      >"$dir.log" 2>&1; then
      echo "TWQZ_TESTS=$tests TWQZ_BENCH=$bench does not configure:"
      grep -A3 "Error" "$dir.log" || tail -20 "$dir.log"
      status=1
      continue
    fi
    if ((build)); then
      if ! "$cmake_bin" --build "$dir" --parallel "${TWQZ_JOBS:-$(nproc)}" >"$dir.build.log" 2>&1; then
        echo "TWQZ_TESTS=$tests TWQZ_BENCH=$bench does not build:"
        grep -B2 -A6 -m3 "error" "$dir.build.log" || tail -20 "$dir.build.log"
        status=1
      else
        echo "TWQZ_TESTS=$tests TWQZ_BENCH=$bench builds"
      fi
      rm -rf "$dir"
    fi
  done
done
exit $status
