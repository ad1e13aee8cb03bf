#!/usr/bin/env bash
# Checks that the add-on is C++98 as the platform reads it: every add-on
# source and header, every host/ header and every kit public header is
# compiled alone (a header that compiles only after another is a fault too),
# in syntax-only mode, and each failure is named with its file and line.
#   bash scripts/cxx98.sh                 the system compiler as C++98:
#                                         -std=gnu++98 -pedantic -Werror, with
#                                         multi-character constants and long
#                                         long allowed, as the platform's own
#                                         headers need them
#   bash scripts/cxx98.sh --platform TOOL the platform's own compiler front end
#                                         (cxx98-check: GCC 2.95.3 for BeOS x86)
set -euo pipefail
cd "$(dirname "$0")/.."

files=$(git ls-files 'addon/*.cpp' 'addon/*.h' 'host/*.h' 'kit/include/*.h')
includes=$(find kit/include host addon -type d | sed 's/^/-I/')
jobs=$(nproc)

if [ "${1:-}" = --platform ]; then
  tool=$2
  # One line a file, OK or its first error; only the errors are shown.
  # shellcheck disable=SC2086
  if ! out=$(printf '%s\n' $files | xargs -P "$jobs" -n 8 "$tool" $includes); then
    printf '%s\n' "$out" | grep -v ': OK$'
    exit 1
  fi
  exit 0
fi

# shellcheck disable=SC2086
printf '%s\n' $files | xargs -P "$jobs" -n 1 "${CXX:-c++}" -x c++ -fsyntax-only -std=gnu++98 \
  -pedantic -Werror -Wall -Wextra -Wno-unused-parameter -Wno-multichar -Wno-long-long $includes
