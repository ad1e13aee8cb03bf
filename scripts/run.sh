#!/usr/bin/env bash
# Builds the default preset and starts the reference player with the Quillmere
# editor open: on the given files and folders, or on the built-in demo playlist.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/bin/quillmere-player "$@"
