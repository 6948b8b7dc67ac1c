#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the style .clang-format describes, naming the files
# and the command that formats them.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "format: clang-format is missing (scripts/setup.sh installs it)"; exit 1; }
clang-format --dump-config >/dev/null

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "format: ${#files[@]} files ok"
  exit 0
fi
# Each difference is reported as "FILE:LINE:COLUMN: error: code should be clang-formatted".
mapfile -t unformatted < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: .*/\1/p' <<<"$report" | sort -u)
if [ ${#unformatted[@]} -eq 0 ]; then
  echo "$report"
  exit 1
fi
printf 'format: %s\n' "${unformatted[@]}"
echo "format: ${#unformatted[@]} file(s) differ from .clang-format; fix each with: clang-format -i FILE"
echo "format: or all at once: git ls-files '*.cpp' '*.h' | xargs clang-format -i"
exit 1
