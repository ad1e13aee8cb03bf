#!/usr/bin/env bash
# Checks the formatting of every tracked source (clang-format, the
# repository's .clang-format), checks that the add-on and every header it
# includes compile alone as C++98 (scripts/cxx98.sh), runs clang-tidy
# (.clang-tidy) over the default build, and builds every preset and runs its
# test suite:
#   default  everything
#   asan     everything, under the address, leak and undefined-behaviour sanitizers
#   tsan     the tests labelled concurrency or e2e, under the thread sanitizer
#   m32      the tests labelled core (kit, host interface, add-on with a test
#            host), 32-bit x86
#   fuzz     the fuzz targets (clang, libFuzzer with the address and undefined
#            behaviour sanitizers), each for a bounded time from a fixed seed,
#            and a replay of their seed corpus
# Set QM_PRESETS="default asan" to run a subset, QM_FUZZ_SECONDS to change how
# long each fuzz target runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh

jobs=$(nproc)
presets=${QM_PRESETS:-"default asan tsan m32 fuzz"}
fuzz_seconds=${QM_FUZZ_SECONDS:-60}
failed=()

echo "=== format"
if ! git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror; then
  failed+=(format)
fi

echo "=== C++98: every add-on source and header, host/ and kit/include, each alone"
if ! bash scripts/cxx98.sh; then
  failed+=(cxx98)
fi

for preset in $presets; do
  echo "=== preset $preset"
  extra=()
  [ "$preset" = fuzz ] && extra=(-DQM_FUZZ_SECONDS="$fuzz_seconds")
  cmake --preset "$preset" "${extra[@]}" >/dev/null
  # The fuzz preset exists for its fuzz targets alone; the rest of the
  # project is built and tested by the other presets.
  target=()
  [ "$preset" = fuzz ] && target=(--target quillmere_fuzzers)
  cmake --build --preset "$preset" -j "$jobs" "${target[@]}"
  # The test presets carry each preset's label filter and sanitizer options
  # (CMakePresets.json); the suppressions are in scripts/sanitizers/, each
  # with the reason it is not a fault.
  if ! ctest --preset "$preset" -j "$jobs"; then
    failed+=("$preset")
  fi
  # clang-tidy reads the default build's compile commands; what it reports
  # is printed, the rest of its output only when it fails.
  if [ "$preset" = default ]; then
    echo "=== clang-tidy"
    if ! run-clang-tidy -p build -j "$jobs" -quiet \
        "$PWD/(kit|host|addon|player|tests|bench|fuzz)/" > build/clang-tidy.log 2>&1; then
      grep -E '(warning|error):' build/clang-tidy.log || tail -n 40 build/clang-tidy.log
      failed+=(clang-tidy)
    fi
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED presets: ${failed[*]}"
  exit 1
fi
echo "All presets passed: $presets"
