#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (benchmarks built, so they keep compiling, not run),
# runs every test through CTest, then each fuzz target for a fixed count of inputs
# (scripts/fuzz.sh, a clang build in build-fuzz/, built alongside the others).
# Unformatted code fails first (scripts/check-format.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
"$top/scripts/check-format.sh"
# The fuzz tree builds meanwhile at idle priority, on what the ASan build and CTest leave
# free (CTest keeps about half the cores busy): the scheduler runs it only when nothing else
# wants a core, so the tests' timed waits see no difference. It runs in a process group of
# its own (job control), to be stopped whole, but in this session: a new session would be
# a scheduling group of its own with an equal share of the cores.
idle=(chrt --idle 0)
"${idle[@]}" true 2>/dev/null || idle=(nice -n 19)
mkdir -p "$top/build-fuzz"
set -m
"${idle[@]}" "$top/scripts/fuzz.sh" --build >"$top/build-fuzz/build.log" 2>&1 &
fuzz_build=$!
set +m
# The tests' private folders go on a tmpfs where there is one: the simulated world saves its
# clock crash-safe at every virtual wait, and on a disk each of those saves waits for a flush.
tmp_root=${TMPDIR:-/tmp}
# Not a small one (a container's default is 64 MB, which would fill up) nor one mounted noexec
# (some tests run scripts they write there): then the disk.
shm_free_kb=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
shm_options=$(findmnt -no OPTIONS --target /dev/shm 2>/dev/null || true)
[[ $(stat -f -c %T /dev/shm 2>/dev/null) == tmpfs && -w /dev/shm && ${shm_free_kb:-0} -ge 2097152 &&
  ,$shm_options, != *,noexec,* ]] && tmp_root=/dev/shm
test_tmp=$(mktemp -d "$tmp_root/twqz-test-run-XXXXXX")
# Shared like /tmp: some tests run a peer as another user.
chmod 1777 "$test_tmp"
trap 'kill -- -$fuzz_build 2>/dev/null || true; rm -rf "$test_tmp"' EXIT
"$top/scripts/build.sh" "$top/build-asan" -DTWQZ_SANITIZE=ON -DTWQZ_BENCH=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$top/build-asan" && TMPDIR=$test_tmp ctest --output-on-failure --parallel "${TWQZ_JOBS:-$(nproc)}" --timeout 600)
wait $fuzz_build || { cat "$top/build-fuzz/build.log"; exit 1; }
trap 'rm -rf "$test_tmp"' EXIT
"$top/scripts/fuzz.sh"
