#!/usr/bin/env bash
# What another application's small copy costs Korvid beside a full clipboard
# history. Starts the release build of Korvid on a private desktop (Xvfb
# 1920x1080 with openbox, a private session bus, a fresh HOME of a returning
# user) with a clipboard.json written before the start, once for each history:
#
#   full     199 texts of 950,000 bytes (about 190 MB): the entry limit less
#            one, each text near the per-entry limit;
#   small    199 texts of a few dozen bytes, the same entries otherwise;
#   largest  500 texts of 1,000,000 bytes (about 500 MB), each at the
#            per-entry limit, with the history's size set to 500: the copies
#            evict none.
#
# Once the history is read (Korvid's CPU use under 5 % of a core for 3 s), it
# makes `--copies` small text copies with xclip, each `--interval` seconds
# after the one before and not before the main thread ran again after that
# (the save follows a copy by 1 s). A timer asks the main thread to run every
# 10 ms (KORVID_MAIN_THREAD_TRACE); for each copy, the longest the main thread
# came late from the copy until the next one (by the time the firing was due),
# and the same for `--interval` s before the first copy (idle: the machine's
# noise).
# A sampler reads Korvid's resident memory (VmRSS) every 20 ms: before the
# first copy, its peak from there until `--settle` seconds after the last
# copy's interval, and where it stands then. Afterwards clipboard.json is
# searched for the copies (each should be in it).
#
# Each run prints a line; the table at the end gives, per history, the median
# and range over `--runs` runs of each figure (per run: the median and the
# worst of the copies' lateness). The load average before and after is printed.
#
#   bench/korvid-full-history.sh [--runs N] [--copies N] [--interval S]
#       [--settle S] [--only full|small|largest] [--korvid PATH] [--no-build]
#       [--perf FOLDER]
#
# --korvid measures another build (run a before and an after build back to
# back under the same load). --perf records Korvid's threads with
# `perf record --call-graph dwarf` from the first copy to the end of the last
# interval, one file per run (FOLDER/<history>-<run>.data).
set -euo pipefail

runs=3
copies=10
interval=3
settle=10
build=1
korvid=""
only=""
perf_folder=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --copies) copies="$2"; shift 2 ;;
    --interval) interval="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --korvid) korvid="$(realpath "$2")"; build=0; shift 2 ;;
    --no-build) build=0; shift ;;
    --perf) perf_folder="$(mkdir -p "$2" && realpath "$2")"; shift 2 ;;
    -h|--help) sed -n '2,38p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
[[ -n "$korvid" ]] || korvid="$repo/build/release/bin/Korvid"
((build)) && "$repo/scripts/build-release"
tools=(Xvfb openbox xprop xdotool xclip python3 dbus-daemon)
[[ -n "$perf_folder" ]] && tools+=(perf)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "korvid-full-history: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done

bench_name="korvid-full-history"
# shellcheck source=bench/desktop-support.sh
source "$repo/bench/desktop-support.sh"
echo "Korvid: $korvid"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
start_desktop
start_session_bus
support="$XDG_DATA_HOME/Korvid"
log="$work/korvid.log"
trace="$work/main-thread.txt"

# The copies and the measurement, for Korvid (PID $1) once its history is read.
cat >"$work/copies.py" <<'PY'
import json, os, signal, statistics, subprocess, sys, threading, time
pid, trace, copies, interval, settle, tag, perf = sys.argv[1:8]
pid, copies, interval, settle = int(pid), int(copies), float(interval), float(settle)

def rss():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS"):
            return int(line.split()[1])
samples, stop = [], threading.Event()
def sample():
    while not stop.is_set():
        samples.append(rss())
        time.sleep(0.02)

before = rss()
sampler = threading.Thread(target=sample)
sampler.start()
idle_from = time.monotonic()
time.sleep(interval)

class Trace:
    """The main thread's firings (time, ms late), read as the file grows."""
    def __init__(self, path):
        self.file, self.rows, self.rest = open(path), [], ""
    def read(self):
        self.rest += self.file.read()
        *lines, self.rest = self.rest.split("\n")
        for line in lines:
            parts = line.split()
            if len(parts) == 2:
                self.rows.append((float(parts[0]), float(parts[1])))
        return self.rows
    def ran_after(self, moment):
        # The trace is flushed once a second, by a firing; a busy main thread writes nothing.
        deadline = time.monotonic() + 300
        while not any(t >= moment for t, _ in self.read()[-200:]) and time.monotonic() < deadline:
            time.sleep(0.1)
trace = Trace(trace)

recorder = None
if perf:
    recorder = subprocess.Popen(["perf", "record", "-q", "-F", "250", "--call-graph", "dwarf,16384", "-p", str(pid),
                                 "-o", perf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
times, owners = [], []
for i in range(copies):
    times.append(time.monotonic())
    # xclip owns the clipboard until the next copy takes it, then ends.
    owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet", "-i"], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owner.stdin.write(f"{tag} {i}".encode())
    owner.stdin.close()
    owners.append(owner)
    time.sleep(max(0.0, times[-1] + interval - time.monotonic()))
    # The next copy comes once the main thread ran after this copy's interval,
    # so that no copy's work runs into the next one's.
    trace.ran_after(times[-1] + interval)
end = time.monotonic()
if recorder:
    recorder.send_signal(signal.SIGINT)
    recorder.wait()
time.sleep(max(0.0, end + settle - time.monotonic()))
after = rss()
stop.set()
sampler.join()

rows = trace.read()
def longest(start, until):
    # Each firing counts for the copy after which it was due.
    return max((late for t, late in rows if start <= t - late / 1000 < until), default=0.0)
bounds = times + [end]
print(json.dumps({"late": [longest(a, b) for a, b in zip(bounds, bounds[1:])],
                  "idle": longest(idle_from, idle_from + interval),
                  "before": before / 1024, "peak": max(samples) / 1024, "after": after / 1024}))
for owner in owners:
    if owner.poll() is None:
        owner.kill()
    owner.wait()
PY

# Counts how many of the copies tagged $2 the history file $1 holds (mapped,
# not read into memory: the file may be as large as the history).
cat >"$work/kept.py" <<'PY'
import mmap, sys
path, tag, copies = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(path, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as data:
    print(sum(data.find(f'"{tag} {i}"'.encode()) >= 0 for i in range(copies)))
PY

# One run with history file $2, case $1, run $3, settings $4 (fresh_home's):
# appends a JSON line to $work/$1.jsonl.
run_once() {
  local name="$1" history="$2" run="$3" settings="$4" tag result kept perf=""
  fresh_home "$settings"
  cp "$history" "$support/clipboard.json"
  : >"$log"
  : >"$trace"
  QT_QPA_PLATFORM=xcb KORVID_MAIN_THREAD_TRACE="$trace" KORVID_LYRICS_ENDPOINT="http://127.0.0.1:9/api/get" \
    "$korvid" >>"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_for shown
  settled
  tag="small copy $name $run $RANDOM"
  [[ -n "$perf_folder" ]] && perf="$perf_folder/$name-$run.data"
  result=$(python3 "$work/copies.py" "$pid" "$trace" "$copies" "$interval" "$settle" "$tag" "$perf")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  kept=$(python3 "$work/kept.py" "$support/clipboard.json" "$tag" "$copies")
  echo "${result%\}}, \"kept\": $kept}" >>"$work/$name.jsonl"
}

cat >"$work/line.py" <<'PY'
import json, statistics, sys
name, run, copies = sys.argv[1], sys.argv[2], int(sys.argv[3])
r = json.loads(sys.stdin.read())
late = r["late"]
print(f"{name} history, run {run}: main thread late per copy: median {statistics.median(late):.0f} ms, "
      f"worst {max(late):.0f} ms (each: {' '.join(f'{x:.0f}' for x in late)}; idle before: {r['idle']:.0f} ms); "
      f"RSS {r['before']:.0f} MB before, peak {r['peak']:.0f} MB, {r['after']:.0f} MB after; "
      f"copies in clipboard.json: {r['kept']}/{copies}")
PY

cat >"$work/summary.py" <<'PY'
import json, statistics, sys
copies = int(sys.argv[1])
def cell(values, unit):
    return f"{statistics.median(values):,.0f} {unit} ({min(values):,.0f}–{max(values):,.0f})"
for path in sys.argv[2:]:
    name = path.rsplit("/", 1)[1].removesuffix(".jsonl")
    rows = [json.loads(line) for line in open(path) if line.strip()]
    if not rows:
        continue
    print(f"| {name} | {cell([statistics.median(r['late']) for r in rows], 'ms')} "
          f"| {cell([max(r['late']) for r in rows], 'ms')} | {cell([r['idle'] for r in rows], 'ms')} "
          f"| {cell([r['before'] for r in rows], 'MB')} | {cell([r['peak'] for r in rows], 'MB')} "
          f"| {cell([r['after'] for r in rows], 'MB')} | {sum(r['kept'] for r in rows)} of {copies * len(rows)} |")
PY

want() { [[ -z "$only" || "$only" == "$1" ]]; }
results=()
for spec in "full 950000 199" "small 40 199" "largest 1000000 500 \"ClipboardLimit\": 500"; do
  read -r name bytes count settings <<<"$spec"
  want "$name" || continue
  make_history "$work/$name.json" "$bytes" "$count"
  echo "$name history: clipboard.json of $(stat -c %s "$work/$name.json") bytes"
  : >"$work/$name.jsonl"
  results+=("$work/$name.jsonl")
  for run in $(seq "$runs"); do
    run_once "$name" "$work/$name.json" "$run" "$settings"
    tail -n1 "$work/$name.jsonl" | python3 "$work/line.py" "$name" "$run" "$copies"
  done
done

echo
echo "$copies copies $interval s apart, $runs runs; median (range) over the runs"
echo
echo "| history | late per copy, median | late per copy, worst | idle before the copies | RSS before | peak | after | copies kept |"
echo "|---|---|---|---|---|---|---|---|"
python3 "$work/summary.py" "$copies" "${results[@]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
