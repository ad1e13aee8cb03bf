#!/usr/bin/env bash
# Builds the default preset and starts the reference player with the Quillmere
# editor open: on the given files and folders, or on the built-in demo playlist.
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/packages.sh
cmake --preset default >/dev/null
# Only what was built is shown: an up-to-date build prints nothing.
cmake --build --preset default -j "$(nproc)" | { grep -v '^\[ *[0-9]*%\] Built target ' || true; }
# Paths on the command line are the caller's: the player starts where the
# command was run.
cd "$here"
exec "$root/build/bin/quillmere-player" "$@"
