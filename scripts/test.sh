#!/usr/bin/env bash
# Builds every preset and runs its test suite:
#   default  everything
#   asan     everything, under the address, leak and undefined-behaviour sanitizers
#   tsan     the tests labelled concurrency or e2e, under the thread sanitizer
#   m32      the tests labelled core (kit, host interface, add-on), 32-bit x86
#   fuzz     the fuzz targets for a bounded time, and a replay of their corpus
# Set QM_PRESETS="default asan" to run a subset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh

jobs=$(nproc)
presets=${QM_PRESETS:-"default asan tsan m32"}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

failed=()
for preset in $presets; do
  echo "=== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  dir=build; [ "$preset" = default ] || dir=build-$preset
  case $preset in
    tsan) label=(-L 'concurrency|e2e') ;;
    m32)  label=(-L core) ;;
    fuzz) label=(-L fuzz) ;;
    *)    label=() ;;
  esac
  if ! ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${label[@]}"; then
    failed+=("$preset")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED presets: ${failed[*]}"
  exit 1
fi
echo "All presets passed: $presets"
