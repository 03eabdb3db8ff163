#!/usr/bin/env bash
# Resident memory after a bulk free, without and with FreedMemoryReturn.
#
#   bench/freed-memory.sh                       # builds, then 5 runs of each
#   bench/freed-memory.sh --no-build --runs 3 --wait 30 --interval 0.2
#
# Each run is one korvid-freed-memory-helper (tests/programs/FreedMemoryHelper.cpp,
# release build): 13 images of 20 MB decoded on a worker thread, 3 of them
# kept, the rest freed on the main thread. "without" prints its resident
# memory right after the free and again --wait seconds later (default 30);
# "with" runs FreedMemoryReturn every --interval seconds (default 0.2) and
# prints it once it is near what the program holds (at most 60 s), with the
# time that took and the trim's own time from its log line. Per mode, the
# median (range) of the runs, in MB.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
wait_without=30
interval=0.2
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --wait) wait_without=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    *) echo "usage: $0 [--no-build] [--runs N] [--wait SECONDS] [--interval SECONDS]" >&2; exit 2 ;;
  esac
done

release=build/release
if [ "$build" = 1 ]; then
  cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$release" --target korvid-freed-memory-helper >/dev/null
fi
helper="$release/bin/korvid-freed-memory-helper"

# The median and range of the numbers on standard input, one per line.
summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    if (v[1] == v[NR]) printf "%s\n", m; else printf "%s (%s–%s)\n", m, v[1], v[NR] }'
}

# One figure of a run's output, in MB (bytes) or as printed (seconds).
mb() { awk -v name="$1" '$1 == name { printf "%.0f\n", $2 / 1048576 }'; }
figure() { awk -v name="$1" '$1 == name { print $2 }'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for mode in without with; do
  outputs=()
  for ((i = 0; i < runs; i++)); do
    if [ "$mode" = with ]; then
      outputs+=("$("$helper" --return "$interval")")
    else
      outputs+=("$("$helper" --wait "$wait_without")")
    fi
  done
  all() { for output in "${outputs[@]}"; do printf '%s\n' "$output" | "$@"; done; }
  echo "$mode:"
  echo "  held             $(all mb held | summary) MB"
  echo "  after the free   $(all mb after-free | summary) MB"
  if [ "$mode" = with ]; then
    echo "  settled          $(all mb settled | summary) MB, after $(all figure waited | summary) s"
    echo "  the trim         $(all awk '/^log Returned/ { print $(NF-1) }' | summary) ms"
  else
    printf '  %-16s %s MB\n' "${wait_without} s later" "$(all mb settled | summary)"
  fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
