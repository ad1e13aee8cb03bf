#!/usr/bin/env bash
# Builds the benchmarks in the default preset (RelWithDebInfo: optimised with
# -O2, with debug information for profilers) and runs them five times each,
# reporting mean, median, standard deviation and variation; the README's
# figures are the medians. Then runs the same list work on Qt 5's QListView
# (bin/quillmere-qt-bench) and prints, for every benchmark both have, the
# two medians and their ratio.
#   QM_BENCH_CPUS  pins the run to these CPUs (a taskset list such as 12-14),
#                  which steadies the figures on a machine that is busy
# Further arguments go to both programs (Google Benchmark's options, e.g.
# --benchmark_filter=BM_Populate).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh bench
cmake --preset default >/dev/null
# The benchmarks start the player (bin/quillmere-player), which loads the
# add-on (add-ons/quillmere.so): both are built with them.
cmake --build --preset default -j "$(nproc)" --target quillmere-bench quillmere-qt-bench \
  quillmere-player quillmere_plugin

pin=()
[ -n "${QM_BENCH_CPUS:-}" ] && pin=(taskset -c "$QM_BENCH_CPUS")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true
  --benchmark_out_format=json)
# A program that fails still leaves what it measured; the table below is
# printed either way, and the script's status is the first failure.
status=0
"${pin[@]}" build/bin/quillmere-bench "${run[@]}" --benchmark_out="$out/quillmere.json" "$@" ||
  status=$?
echo
echo "Qt 5 QListView (uniform row heights, QStringListModel), the same work:"
"${pin[@]}" build/bin/quillmere-qt-bench "${run[@]}" --benchmark_out="$out/qt.json" "$@" ||
  { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
touch "$out/quillmere.json" "$out/qt.json"

# The medians side by side: name, Quillmere, Qt, Quillmere / Qt.
echo
printf '%-40s %12s %12s %8s\n' benchmark quillmere qt ratio
# Google Benchmark's JSON has one field a line: a run's "name" comes first,
# then its "aggregate_name", "real_time" and "time_unit".
awk '
  FNR == 1 { file++ }
  /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name); aggregate = "" }
  /"aggregate_name":/ { aggregate = $0; sub(/.*": "/, "", aggregate); sub(/".*/, "", aggregate) }
  /"real_time":/ { time = $0; sub(/.*: /, "", time); sub(/,.*/, "", time) }
  /"time_unit":/ {
    if (aggregate != "median") next
    unit = $0; sub(/.*": "/, "", unit); sub(/".*/, "", unit)
    sub(/_median$/, "", name)
    if (file == 1) { ours[name] = time; units[name] = unit; order[++count] = name }
    else if (name in ours) theirs[name] = time
  }
  END {
    for (i = 1; i <= count; i++) {
      name = order[i]
      if (!(name in theirs)) continue
      printf "%-40s %9.3f %s %9.3f %s %8.2f\n", name, ours[name], units[name], theirs[name],
        units[name], ours[name] / theirs[name]
    }
  }' "$out/quillmere.json" "$out/qt.json"
exit "$status"
