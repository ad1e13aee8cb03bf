#!/usr/bin/env bash
# Builds the benchmarks in the default preset (RelWithDebInfo: optimised with
# -O2, with debug information for profilers) and runs them three times each
# (QM_BENCH_REPETITIONS), reporting mean, median, standard deviation and
# variation; the README's figures are the medians. Then runs the same list work on Qt 5's QListView
# (bin/quillmere-qt-bench) and prints, for every benchmark both have, the
# two medians and their ratio.
#   QM_BENCH_CPUS  pins the run to these CPUs (a taskset list such as 12-14),
#                  which steadies the figures on a machine that is busy
#   QM_BENCH_REPETITIONS  runs of each benchmark (3)
#   QM_BENCH_CHART where the chart goes (build/benchmarks.svg; PNG for .png)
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
run=(--benchmark_repetitions="${QM_BENCH_REPETITIONS:-3}" --benchmark_report_aggregates_only=true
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

# Every median, one a line: program (quillmere, qt), name, time, unit, the
# time in milliseconds. Google Benchmark's JSON has one field a line: a
# run's "name" comes first, then its "aggregate_name", "real_time" and
# "time_unit".
awk '
  FNR == 1 { program = (++file == 1) ? "quillmere" : "qt" }
  /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name); aggregate = "" }
  /"aggregate_name":/ { aggregate = $0; sub(/.*": "/, "", aggregate); sub(/".*/, "", aggregate) }
  /"real_time":/ { time = $0; sub(/.*: /, "", time); sub(/,.*/, "", time) }
  /"time_unit":/ {
    if (aggregate != "median") next
    unit = $0; sub(/.*": "/, "", unit); sub(/".*/, "", unit)
    sub(/_median$/, "", name)
    scale = unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1
    print program, name, time, unit, time * scale
  }' "$out/quillmere.json" "$out/qt.json" >"$out/medians.txt"

# The medians side by side: name, Quillmere, Qt, Quillmere / Qt.
echo
printf '%-40s %12s %12s %8s\n' benchmark quillmere qt ratio
awk '
  $1 == "quillmere" { ours[$2] = $3; units[$2] = $4; order[++count] = $2 }
  $1 == "qt" && ($2 in ours) { theirs[$2] = $3 }
  END {
    for (i = 1; i <= count; i++) {
      name = order[i]
      if (!(name in theirs)) continue
      printf "%-40s %9.3f %s %9.3f %s %8.2f\n", name, ours[name], units[name], theirs[name],
        units[name], ours[name] / theirs[name]
    }
  }' "$out/medians.txt"

# Idle: the player's ten windows against the floor, taken in turns in the
# same run (BM_PlayerIdleAgainstFloor), from its median's counters.
awk '
  /"name":/ { median = $0 ~ /"BM_PlayerIdleAgainstFloor.*_median"/ }
  median && /"(player|floor)_cpu_percent"|"ratio"/ {
    key = $0; sub(/^ *"/, "", key); sub(/".*/, "", key)
    value = $0; sub(/.*: /, "", value); sub(/,.*/, "", value)
    figure[key] = value
  }
  END {
    if ("ratio" in figure)
      printf "\nidle, ten windows against the floor (median of %s): player %.3f %%, floor %.3f %% of a core, ratio %.2f (goal: at most 1.25)\n",
        "BM_PlayerIdleAgainstFloor", figure["player_cpu_percent"], figure["floor_cpu_percent"],
        figure["ratio"]
  }' "$out/quillmere.json"

# The same as a chart (gnuplot; SVG, or PNG when QM_BENCH_CHART ends in
# .png): on the left the two medians of every list benchmark at 100,000 and
# 1,000,000 entries, on the right how each grows from 1,000 to 1,000,000
# entries (both axes logarithmic; Qt dashed).
chart=${QM_BENCH_CHART:-build/benchmarks.svg}
awk '
  $1 == "quillmere" && $2 ~ /^BM_[A-Za-z]+\/[0-9]+\/real_time$/ { ours[$2] = $5 }
  $1 == "qt" { theirs[$2] = $5 }
  END {
    for (name in ours) {
      if (!(name in theirs)) continue
      split(name, part, "/")
      if (part[2] != 100000 && part[2] != 1000000) continue
      label = part[1]; sub(/^BM_/, "", label)
      printf "\"%s %s\" %g %g\n", label, part[2] == 100000 ? "100k" : "1M", ours[name],
        theirs[name]
    }
  }' "$out/medians.txt" | sort >"$out/bars.dat"
# One file a program, the benchmarks both ran in the same (sorted) order,
# so that a benchmark has the same colour in both.
for program in quillmere qt; do
  awk -v program=$program '
    $2 ~ /^BM_[A-Za-z]+\/[0-9]+\/real_time$/ {
      split($2, part, "/")
      both[part[1]] = both[part[1]] " " $1
      if ($1 != program) next
      if (!(part[1] in rows)) names[++count] = part[1]
      rows[part[1]] = rows[part[1]] part[2] " " $5 "\n"
    }
    END {
      # Only what both programs ran.
      kept = 0
      for (i = 1; i <= count; i++)
        if (both[names[i]] ~ /quillmere/ && both[names[i]] ~ /qt/) names[++kept] = names[i]
      count = kept
      for (i = 2; i <= count; i++)
        for (j = i; j > 1 && names[j - 1] > names[j]; j--) {
          name = names[j]; names[j] = names[j - 1]; names[j - 1] = name
        }
      for (i = 1; i <= count; i++) {
        label = names[i]; sub(/^BM_/, "", label)
        printf "\"%s%s\"\n%s\n\n", label, program == "qt" ? " (Qt)" : "", rows[names[i]]
      }
    }' "$out/medians.txt" >"$out/growth-$program.dat"
done
ours=$(grep -c '^"' "$out/growth-quillmere.dat" || true)
theirs=$(grep -c '^"' "$out/growth-qt.dat" || true)
if [ -s "$out/bars.dat" ] && [ "$ours" -gt 0 ]; then
  mkdir -p "$(dirname "$chart")"
  terminal=svg
  case "$chart" in *.png) terminal=pngcairo ;; esac
  gnuplot <<EOF
set terminal $terminal size 1200,520 font "DejaVu Sans,11" background "white"
set output "$chart"
set multiplot layout 1,2 title "Quillmere beside Qt 5's QListView: medians of scripts/bench.sh"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set logscale y
set ylabel "ms (log)"
set xtics rotate by -40 font ",9"
set key top left
set grid ytics
set title "The same list work, side by side"
plot "$out/bars.dat" using 2:xtic(1) title "Quillmere" lc rgb "#2a6fb0", \
     "" using 3 title "Qt 5" lc rgb "#c8553d"
set style data linespoints
set logscale xy
set xlabel "entries (log)"
set xtics (1000, 10000, 100000, 1000000) rotate by 0 font ",10"
set xrange [700:1500000]
set format x "%.0s%c"
set key outside right font ",9"
set title "Growth from 1,000 to 1,000,000 entries"
plot for [i=0:$((ours - 1))] "$out/growth-quillmere.dat" index i using 1:2 \
       title columnheader(1) lw 2 pt 7 ps 0.6 lc i + 1, \
     for [i=0:$((theirs - 1))] "$out/growth-qt.dat" index i using 1:2 \
       title columnheader(1) lw 1.5 pt 6 ps 0.6 dt 2 lc i + 1
unset multiplot
EOF
  echo "chart: $chart"
fi
exit "$status"
