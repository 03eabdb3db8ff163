#!/usr/bin/env bash
# Times `countwell snapshot` over a synthetic HOME of Claude Code session logs:
# a cold run into an empty store, then warm runs with nothing new to read.
#
#   bench/countwell-snapshot.sh [--size-mb N] [--files N] [--days N] [--warm-runs N]
#                               [--work DIR] [--cpu N] [--no-build]
#
# Defaults: 1024 MB of logs in about 2000 files over 40 days, 5 warm runs,
# pinned to CPU 0, work folder $TMPDIR/countwell-bench (the generated HOME is
# kept there and reused for a day for the same size, file count and day count).
# Prints throughput of the cold run (MB of log per second of wall time), peak
# resident memory of each run (/usr/bin/time -v) and the warm cycle times.
set -euo pipefail

size_mb=1024
files=2000
days=40
warm_runs=5
cpu=0
build=1
work="${TMPDIR:-/tmp}/countwell-bench"

while (($#)); do
  case "$1" in
    --size-mb) size_mb="$2"; shift 2 ;;
    --files) files="$2"; shift 2 ;;
    --days) days="$2"; shift 2 ;;
    --warm-runs) warm_runs="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --cpu) cpu="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
bin="$repo/build/release/bin/countwell"

for tool in /usr/bin/time taskset python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

if ((build)); then
  cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF >/dev/null
  cmake --build "$repo/build/release" --target countwell >&2
fi
[ -x "$bin" ] || { echo "bench: $bin was not built" >&2; exit 1; }

mkdir -p "$work"
home="$work/home-${size_mb}mb-${files}f-${days}d"
# Timestamps follow the clock at generation, so a HOME older than a day is redone.
if [ ! -f "$home/.complete" ] || [ -n "$(find "$home/.complete" -mmin +1440)" ]; then
  rm -rf "$home"
  echo "bench: generating ${size_mb} MB of session logs in $home" >&2
  python3 "$repo/bench/generate-claude-home.py" "$home" --size-mb "$size_mb" --files "$files" --days "$days"
  touch "$home/.complete"
fi
log_bytes=$(find "$home/.claude/projects" -type f -name '*.jsonl' -printf '%s\n' | awk '{s += $1} END {print s}')
log_files=$(find "$home/.claude/projects" -type f -name '*.jsonl' | wc -l)

db="$work/usage.db"
# Runs one snapshot with only the synthetic HOME visible to countwell; sets
# wall_s (seconds), rss_mb and line (the snapshot's JSON line).
run_snapshot() {
  local timing="$work/time.txt" out="$work/snapshot.json"
  env -i PATH="/usr/bin:/bin" HOME="$home" TZ="${TZ:-UTC}" \
    /usr/bin/time -v -o "$timing" taskset -c "$cpu" "$bin" snapshot --db "$db" --period 30d >"$out"
  wall_s=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$timing")
  rss_mb=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$timing")
  line=$(head -c 400 "$out")
}

rm -f "$db" "$db-wal" "$db-shm"
sync
run_snapshot
cold_s=$wall_s
cold_rss=$rss_mb
events=$(python3 -c 'import json,sys; d=json.loads(open(sys.argv[1]).readline()); print(d.get("totals",{}).get("events","?"), d.get("new_events","?"))' "$work/snapshot.json" 2>/dev/null || echo "? ?")

warm_times=()
warm_rss=0
for ((i = 0; i < warm_runs; i++)); do
  run_snapshot
  warm_times+=("$wall_s")
  warm_rss=$(awk -v a="$warm_rss" -v b="$rss_mb" 'BEGIN {print (b > a) ? b : a}')
done
warm_sorted=$(printf '%s\n' "${warm_times[@]}" | sort -n)
warm_median=$(echo "$warm_sorted" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')

awk -v bytes="$log_bytes" -v files="$log_files" -v cold="$cold_s" -v rss="$cold_rss" \
    -v wmed="$warm_median" -v wrss="$warm_rss" -v runs="$warm_runs" -v ev="$events" -v cpu="$cpu" 'BEGIN {
  mb = bytes / 1048576
  printf "logs:        %.1f MB in %d files\n", mb, files
  split(ev, e, " ")
  printf "events:      %s in the 30-day window, %s new on the cold run\n", e[1], e[2]
  printf "cold:        %.2f s, %.0f MB/s on CPU %d, peak RSS %s MB\n", cold, (cold > 0 ? mb / cold : 0), cpu, rss
  printf "warm:        median %.0f ms of %d runs, peak RSS %s MB\n", wmed * 1000, runs, wrss
}'
echo "warm runs (s): ${warm_times[*]}"
