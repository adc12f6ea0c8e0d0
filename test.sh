#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, build-asan/: the tests, the benchmarks, built so they keep compiling, not run,
# and the fuzz targets in one tree), runs every test through CTest, then each fuzz target
# for a fixed count of inputs (scripts/fuzz.sh). Unformatted code fails first
# (scripts/check-format.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
"$top/scripts/check-format.sh"
# The tests' private folders go on a tmpfs where there is one: the simulated world replaces its
# stores at every virtual wait, and the tests save crash-safe files that flush on a disk.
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
trap 'rm -rf "$test_tmp"' EXIT
"$top/scripts/build-asan.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$top/build-asan" && TMPDIR=$test_tmp ctest --output-on-failure --parallel "${TWQZ_JOBS:-$(nproc)}" --timeout 600)
"$top/scripts/fuzz.sh"
