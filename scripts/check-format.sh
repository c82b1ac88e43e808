#!/usr/bin/env bash
# Checks the layout of the C++ files of src/, tests/, bench/ and tools/ against .clang-format and lists each
# file that differs; the status is non-zero when one does. Nothing is changed: `git clang-format` lays out
# the lines of a change (CONTRIBUTING.md), `clang-format --dry-run FILE` shows where a listed file differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

differ=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" > /dev/null 2>&1 || differ+=("$file")
done < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ ${#differ[@]} -gt 0 ]; then
  echo "check-format: ${#differ[@]} files differ from .clang-format:"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
echo "check-format: every file follows .clang-format"
