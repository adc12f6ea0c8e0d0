#!/usr/bin/env bash
# fuzz.sh [runs] [libFuzzer options...]: builds the fuzz targets (in the clang tree build-asan/
# that ./test.sh builds, scripts/build-asan.sh) and runs each from its seed corpus in
# fuzz/corpus/<target>/, all at once.
#
#   scripts/fuzz.sh                         the fixed count of inputs ./test.sh runs, seed 1
#   scripts/fuzz.sh 1000000                 a million inputs each
#   scripts/fuzz.sh -1 -max_total_time=600  ten minutes each
#   scripts/fuzz.sh --build                 builds the targets only
#
# FUZZ_TARGETS="codec frame" picks targets (default: every one in the table below). What a run finds stays in
# build-asan/fuzz-work/<target>/ (new inputs) and build-asan/fuzz-artifacts/
# (inputs that crashed; rerun one with build-asan/bin/fuzz_<target> <file>).
# A crash, a hang or a failed check fails the script.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-asan"
# Every target (fuzz_<name> in fuzz/CMakeLists.txt) with the fixed count ./test.sh runs: ten to twenty
# seconds each on a quiet machine. A new target is one more line.
all_targets=(
  codec=300000
  frame=8000
  dispatch=3000
  agent=100000
  records=150000
  pr84=55000
  lightbox=200000
  http=100000
)
declare -A default_runs=()
names=()
for entry in "${all_targets[@]}"; do
  names+=("${entry%%=*}")
  default_runs[${entry%%=*}]=${entry#*=}
done
targets=(${FUZZ_TARGETS:-${names[@]}})
runs=${1:-}
(($#)) && shift

"$top/scripts/build-asan.sh" "${targets[@]/#/fuzz_}"
[[ "$runs" == --build ]] && exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/fuzz-artifacts"
pids=()
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  # A fresh working corpus each time, so that a fixed count with a fixed seed runs the same way.
  rm -rf "$work"
  mkdir -p "$work"
  n=${runs:-${default_runs[$target]}}
  "$build/bin/fuzz_$target" -runs="$n" -seed=1 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$target-" "$@" "$work" "$top/fuzz/corpus/$target" \
    >"$build/fuzz-$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $target: $(grep -Eo '^Done [0-9]+ runs in [0-9]+ second' "$build/fuzz-$target.log" | tail -1)s, no fault"
  else
    status=1
    echo "fuzz $target FAILED (log: $build/fuzz-$target.log):"
    # A target's own check says "<what>: ..." on a line of its own.
    grep -E '^[a-z][a-z0-9 ]*: |ERROR|SUMMARY|artifact_prefix|Test unit written' \
      "$build/fuzz-$target.log" | head -20 || tail -30 "$build/fuzz-$target.log"
  fi
done
exit $status
