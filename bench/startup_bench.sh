#!/usr/bin/env bash
# Start-up benchmark: velantis against a bare Qt Widgets window, both under one Xvfb.
# For each program, N runs (default 7): the time from just before the process starts to the moment
# it reports its first exposed frame, and its resident memory (VmRSS) one second later. Prints the
# medians and the ratios velantis / bare.
#
#   bench/startup_bench.sh [-n RUNS] [BUILD_DIR]      (BUILD_DIR defaults to build/bench, cmake --preset bench)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=7
if [ "${1:-}" = "-n" ]; then
  runs=$2
  shift 2
fi
build_dir=${1:-build/bench}
velantis="$PWD/$build_dir/bin/velantis"
bare="$PWD/$build_dir/bin/bench/velantis_bare_window"
for program in "$velantis" "$bare"; do
  [ -x "$program" ] || { echo "startup_bench: $program is missing; build first" >&2; exit 1; }
done

if [ -z "${VELANTIS_BENCH_IN_XVFB:-}" ]; then
  export VELANTIS_BENCH_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" -n "$runs" "$build_dir"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both programs get an empty home, so that velantis writes its log there and not into the user's.
mkdir -p "$work/home/Documents"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export QT_QPA_PLATFORM=xcb
export VELANTIS_REPORT_FIRST_FRAME=1

# Prints "<ms to first frame> <VmRSS kB>" for one run of $1.
measure() {
  local program=$1 errors="$work/stderr" start pid frame=""
  : > "$errors"
  start=$(date +%s%3N)
  "$program" 2> "$errors" &
  pid=$!
  for _ in $(seq 1 3000); do
    frame=$(sed -n 's/^first-frame-ms-since-epoch=\([0-9]*\)$/\1/p' "$errors" | head -n 1)
    [ -n "$frame" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  if [ -z "$frame" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "startup_bench: $program reported no first frame:" >&2
    cat "$errors" >&2
    exit 1
  fi
  sleep 1
  local rss
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$((frame - start)) $rss"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The programs take turns, so that a change in the machine's load reaches both alike.
names=(velantis bare)
declare -A program_of=([velantis]="$velantis" [bare]="$bare")
declare -A time_median rss_median
for name in "${names[@]}"; do : > "$work/$name"; done
for i in $(seq 1 "$runs"); do
  for name in "${names[@]}"; do
    result=$(measure "${program_of[$name]}")
    echo "$name run $i: ${result% *} ms, ${result#* } kB" >&2
    echo "$result" >> "$work/$name"
  done
done
for name in "${names[@]}"; do
  time_median[$name]=$(cut -d' ' -f1 "$work/$name" | median)
  rss_median[$name]=$(cut -d' ' -f2 "$work/$name" | median)
done

printf 'first frame (median of %d): velantis %s ms, bare %s ms, ratio %s\n' "$runs" \
  "${time_median[velantis]}" "${time_median[bare]}" \
  "$(awk -v a="${time_median[velantis]}" -v b="${time_median[bare]}" 'BEGIN {printf "%.2f", a / b}')"
printf 'resident memory (median of %d): velantis %s kB, bare %s kB, ratio %s\n' "$runs" \
  "${rss_median[velantis]}" "${rss_median[bare]}" \
  "$(awk -v a="${rss_median[velantis]}" -v b="${rss_median[bare]}" 'BEGIN {printf "%.2f", a / b}')"
