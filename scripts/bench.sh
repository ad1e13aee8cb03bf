#!/usr/bin/env bash
# Builds the benchmarks in the default preset (RelWithDebInfo: optimised with
# -O2, with debug information for profilers) and runs them five times each,
# reporting mean, median, standard deviation and variation; the README's
# figures are the medians.
#   QM_BENCH_CPUS  pins the run to these CPUs (a taskset list such as 12-14),
#                  which steadies the figures on a machine that is busy
# Further arguments go to bin/quillmere-bench (Google Benchmark's options,
# e.g. --benchmark_filter=BM_Populate).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target quillmere-bench

pin=()
[ -n "${QM_BENCH_CPUS:-}" ] && pin=(taskset -c "$QM_BENCH_CPUS")
exec "${pin[@]}" build/bin/quillmere-bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
