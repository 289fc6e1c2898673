#!/usr/bin/env bash
# Fails when a C or C++ file the tree tracks differs from what clang-format-14 makes of it with the
# tree's .clang-format. Files are found by their endings, so moved and new files are checked too;
# the public header keeps its hand-aligned tables inside its own "clang-format off" block.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
command -v clang-format-14 >/dev/null || { echo "clang-format-14 is missing (scripts/setup.sh installs it)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp' '*.hpp')
[ ${#files[@]} -gt 0 ] || { echo "no C or C++ files found to check" >&2; exit 1; }
if ! clang-format-14 --dry-run --Werror "${files[@]}"; then
  echo "format check failed: run clang-format-14 -i on the files above" >&2
  exit 1
fi
echo "format check: ${#files[@]} files in the tree's format"
