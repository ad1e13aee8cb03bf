#!/usr/bin/env bash
# Installs the Debian packages Quillmere builds, tests and runs with.
# This is the one list of system packages; it does nothing when all are present.
#   bash scripts/packages.sh        what the build, the tests and the player need
#   bash scripts/packages.sh bench  and what scripts/bench.sh compares with
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config g++-multilib
  clang libclang-rt-14-dev clang-format clang-tidy
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev
  # Text in every script through fontconfig's fallback: DejaVu for Latin,
  # Greek and Cyrillic, WenQuanYi Micro Hei for Chinese, Japanese and Korean,
  # Symbola for symbols and emoji (the smallest packages that cover them).
  fonts-dejavu-core fonts-wqy-microhei fonts-symbola
  libsdl2-dev libsndfile1-dev libsamplerate0-dev libicu-dev
  xvfb xdotool x11-utils libx11-dev
)
# Only for the benchmarks: Qt 5's list view, which bin/quillmere-qt-bench
# runs the editor benchmarks' work on.
BENCH_PACKAGES=(
  qtbase5-dev
  # The chart of the figures (SVG).
  gnuplot-nox
)
[ "${1:-}" = bench ] && PACKAGES+=("${BENCH_PACKAGES[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
