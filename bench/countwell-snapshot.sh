#!/usr/bin/env bash
# Times `countwell snapshot` over synthetic HOMEs of Claude Code session logs:
# a cold run into an empty store, warm runs with nothing new to read, and
# incremental runs after 1 MB was appended to one log.
#
#   bench/countwell-snapshot.sh [--homes SIZE:FILES,...] [--cores N,...] [--days N]
#                               [--runs N] [--work DIR] [--no-build] [--bin PATH]
#
# Defaults: two HOMEs, 107 MB in 300 logs and 1024 MB in 2000 logs, over
# 40 days; every run on 8 cores (CPUs 0-7) and again on one (CPU 0), capped
# at the CPUs this machine has; 7 warm and 7 incremental runs (medians).
# The generated HOMEs are kept in the work folder ($TMPDIR/countwell-bench)
# and reused for a day. Prints MB of log per second of wall time for the cold
# run, the medians of the others, and the peak resident memory of each kind
# of run (/usr/bin/time -v), with the number of cores each was pinned to.
# --bin times another countwell program (an older build, for comparisons).
set -euo pipefail

homes="107:300,1024:2000"
bin=""
cores_list="8,1"
days=40
runs=7
build=1
work="${TMPDIR:-/tmp}/countwell-bench"

while (($#)); do
  case "$1" in
    --homes) homes="$2"; shift 2 ;;
    --cores) cores_list="$2"; shift 2 ;;
    --days) days="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --bin) bin="$2"; build=0; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
bin="${bin:-$repo/build/release/bin/countwell}"

for tool in /usr/bin/time taskset python3 nproc; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

if ((build)); then
  cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF >/dev/null
  cmake --build "$repo/build/release" --target countwell >&2
fi
[ -x "$bin" ] || { echo "bench: $bin was not built" >&2; exit 1; }
mkdir -p "$work"
available=$(nproc --all)

# Medians and such of a list of numbers.
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
maximum() { printf '%s\n' "$@" | sort -n | tail -1; }

# run_snapshot HOME DB CPUS: one snapshot with only HOME and TZ in its
# environment; sets wall_ms, rss_mb and line (the snapshot's JSON line).
run_snapshot() {
  local home="$1" db="$2" cpus="$3" timing="$work/time.txt" out="$work/snapshot.json" start end
  start=$EPOCHREALTIME
  env -i PATH="/usr/bin:/bin" HOME="$home" TZ="${TZ:-UTC}" \
    /usr/bin/time -v -o "$timing" taskset -c "$cpus" "$bin" snapshot --db "$db" --period 30d >"$out"
  end=$EPOCHREALTIME
  wall_ms=$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.1f", (e - s) * 1000}')
  rss_mb=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$timing")
  line=$(head -n 1 "$out")
}

field() { python3 -c 'import json,sys; d=json.loads(sys.argv[1]); print(d.get("totals",{}).get("events","?"), d.get("new_events","?"))' "$1" 2>/dev/null || echo "? ?"; }

IFS=',' read -r -a home_specs <<<"$homes"
IFS=',' read -r -a core_counts <<<"$cores_list"
for spec in "${home_specs[@]}"; do
  size_mb=${spec%%:*}
  files=${spec##*:}
  home="$work/home-${size_mb}mb-${files}f-${days}d"
  # Timestamps follow the clock at generation, so a HOME older than a day is redone.
  if [ ! -f "$home/.complete" ] || [ -n "$(find "$home/.complete" -mmin +1440)" ]; then
    rm -rf "$home"
    echo "bench: generating ${size_mb} MB of session logs in $home" >&2
    python3 "$repo/bench/generate-claude-home.py" "$home" --size-mb "$size_mb" --files "$files" --days "$days"
    touch "$home/.complete"
  fi
  appended="$home/.claude/projects/-home-dev-work-appended/appended.jsonl"
  rm -rf "$(dirname "$appended")"
  log_bytes=$(find "$home/.claude/projects" -type f -name '*.jsonl' -printf '%s\n' | awk '{s += $1} END {print s}')
  log_files=$(find "$home/.claude/projects" -type f -name '*.jsonl' | wc -l)
  echo "logs:        $(awk -v b="$log_bytes" 'BEGIN {printf "%.1f", b / 1048576}') MB in $log_files files"

  for cores in "${core_counts[@]}"; do
    if ((cores > available)); then cores=$available; fi
    cpus="0-$((cores - 1))"
    db="$work/usage-${size_mb}mb.db"
    if ((cores > 1)); then label="$cores cores"; else label="1 core"; fi

    rm -f "$db" "$db-wal" "$db-shm"
    sync
    run_snapshot "$home" "$db" "$cpus"
    read -r events new_events <<<"$(field "$line")"
    awk -v b="$log_bytes" -v ms="$wall_ms" -v rss="$rss_mb" -v l="$label" -v ev="$events" -v nw="$new_events" 'BEGIN {
      printf "cold:        %.2f s, %.0f MB/s on %s, peak RSS %s MB (%s new events, %s in the 30-day window)\n",
             ms / 1000, b / 1048576 / (ms / 1000), l, rss, nw, ev }'

    warm=() warm_rss=()
    for ((i = 0; i < runs; i++)); do
      run_snapshot "$home" "$db" "$cpus"
      warm+=("$wall_ms") warm_rss+=("$rss_mb")
    done
    echo "warm:        median $(median "${warm[@]}") ms of $runs runs on $label, peak RSS $(maximum "${warm_rss[@]}") MB ($(printf '%s ' "${warm[@]}")ms)"

    # Each run appends about 1 MB to one log, then takes a snapshot.
    mkdir -p "$(dirname "$appended")"
    python3 "$repo/bench/generate-claude-home.py" --append-to "$appended" --append-mb 1
    run_snapshot "$home" "$db" "$cpus"
    incremental=() incremental_rss=()
    for ((i = 0; i < runs; i++)); do
      python3 "$repo/bench/generate-claude-home.py" --append-to "$appended" --append-mb 1
      run_snapshot "$home" "$db" "$cpus"
      incremental+=("$wall_ms") incremental_rss+=("$rss_mb")
    done
    read -r events new_events <<<"$(field "$line")"
    echo "incremental: median $(median "${incremental[@]}") ms of $runs runs on $label, peak RSS $(maximum "${incremental_rss[@]}") MB, 1 MB appended to one log each ($new_events new events in the last; $(printf '%s ' "${incremental[@]}")ms)"
    rm -rf "$(dirname "$appended")"
  done
  rm -f "$work"/usage-*.db "$work"/usage-*.db-wal "$work"/usage-*.db-shm
done
