#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as the root .clang-format
# says, and names each file that clang-format would change.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.hpp' '*.h')
else
  mapfile -d '' files < <(find semquill3 semquill tests bench -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0)
fi
if ! printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format --dry-run -Werror; then
  echo "check-format: the files above are not formatted; run clang-format -i on them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
