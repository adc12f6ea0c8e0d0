#!/usr/bin/env bash
# Fails when a tracked C or C++ file is not in the house format (.clang-format).
# clang-format -i on the files it names puts them right.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' '*.inc' 2>/dev/null || true)
if ((${#files[@]} == 0)); then
  # Not a checkout (an unpacked archive): check what is there.
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.inc' \) -print)
fi
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 40 sh -c '
  for f; do [ -f "$f" ] && clang-format --style=file --dry-run "$f" 2>&1 | grep -q "warning:" && echo "$f"; done; true' sh)
if ((${#bad[@]})); then
  echo "not in the house format (run clang-format -i on them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files in the house format"
