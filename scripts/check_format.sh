#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree is not laid out as
# .clang-format says. Run by scripts/test.sh before the build; to mend a file:
#   clang-format-14 -i FILE
# Generated files and lines whose text is part of a result say
# "// clang-format off" where they begin.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check_format: clang-format-14 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.c' '*.cc'; }
else
  list() {
    find . -path ./.git -prune -o -path './build*' -prune -o -path ./.cache -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \) -print0
  }
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! list | xargs -0 -n 40 -P "$(nproc 2>/dev/null || echo 2)" "$format" --dry-run --Werror 2>"$report"; then
  grep -o '^[^:]*\.\(cpp\|h\|hpp\|c\|cc\):' "$report" | sort -u | sed 's/:$//; s/^/not formatted: /' >&2
  exit 1
fi
echo "check_format: every C++ file follows .clang-format"
