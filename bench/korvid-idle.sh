#!/usr/bin/env bash
# What Korvid costs while little or nothing happens, and the smoothness of
# opening and closing the island. Starts the release build of Korvid on a
# private desktop: Xvfb 1920x1080 with openbox (no compositing manager), a
# private session bus, a private PulseAudio with a null sink, a fresh HOME
# of a returning user. Then it measures the program in four states, each for
# the same number of seconds:
#
#   closed    the island compact, nothing playing;
#   playing   mpv (with its MPRIS plugin) plays a tone into the null sink:
#             the music wing shows and the live equalizer listens;
#   music     the island open on the music section, still playing;
#   system    the island open on the system statistics section (nothing
#             playing; Korvid started again with that section first).
#
# For each state it reports, for Korvid and for its helper processes (the
# now-playing host):
#   - CPU: the threads' time on a processor (/proc/PID/task/*/schedstat),
#     as % of one core;
#   - wake-ups a second: voluntary context switches of every thread (each
#     one is a thread going to sleep and being woken again), with the threads
#     that woke most, and the threads that ran most (CPU of each);
#   - RSS and PSS (/proc/PID/smaps_rollup) and the thread count at the end.
#
# Then (unless --cycles 0) it opens the island by a click and closes it by a
# click elsewhere several times and counts the frames of the outline
# animation that came late against 60 Hz (a gap over 25 ms, from the frame
# trace of KORVID_FRAME_TRACE).
#
#   bench/korvid-idle.sh [--seconds N] [--cycles N] [--strace] [--no-build]
#                        [--korvid PATH] [--perf DIR]
#
# --korvid measures another build of Korvid (a before and an after one, run
# back to back under the same load); --perf also records a profile of each
# state (perf record with DWARF call graphs, the state's whole time) into
# DIR/STATE.data, for perf report -i DIR/STATE.data.
# --strace also counts the system calls of the closed state (strace -c -f;
# strace slows every call it sees, so the CPU figure of that state is then
# the traced one).
#
# Goals: closed under 0.3 % of one core, under 5 wake-ups a second beyond
# the clipboard's and the copy toast's fixed polls, RSS under 80 MB;
# playing under 2 %; open on music under 5 %.
set -euo pipefail

seconds=60
cycles=10
build=1
trace=0
korvid=""
profiles=""
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --cycles) cycles="$2"; shift 2 ;;
    --strace) trace=1; shift ;;
    --no-build) build=0; shift ;;
    --korvid) korvid="$(realpath "$2")"; build=0; shift 2 ;;
    --perf) profiles="$(realpath "$2")"; shift 2 ;;
    -h|--help) sed -n '2,41p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
korvid="${korvid:-$repo/build/release/bin/Korvid}"
((build)) && "$repo/scripts/build-release"
mpris=/usr/lib/mpv-mpris/mpris.so
for tool in Xvfb openbox xdotool xprop python3 dbus-daemon pulseaudio pactl mpv sox; do
  command -v "$tool" >/dev/null || { echo "korvid-idle: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done
[ -e "$mpris" ] || { echo "korvid-idle: needs mpv-mpris (scripts/setup installs it)" >&2; exit 2; }
[ -n "$profiles" ] && ! command -v perf >/dev/null && { echo "korvid-idle: --perf needs perf (linux-perf)" >&2; exit 2; }
((trace)) && ! command -v strace >/dev/null && { echo "korvid-idle: --strace needs strace" >&2; exit 2; }

bench_name=korvid-idle
# shellcheck source=bench/desktop-support.sh
source "$repo/bench/desktop-support.sh"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

# The desktop, a private session bus and sound server.
start_desktop
start_session_bus
start_sound_server
sox -n -r 48000 -c 2 "$work/tone.flac" synth 20 sine 220-3520 vol 0.5

# A returning user (no first-run window); lyrics lookups fail at once
# instead of reaching for the network.
probe="$work/probe.jsonl"
frames="$work/frames.txt"
# The island opens on the first of the sections named.
write_defaults() {
  mkdir -p "$XDG_CONFIG_HOME/Korvid"
  local order others='"home", "shelf", "clipboard", "timer", "calendar", "notes", "audio", "quick", "watch", "aiusage", "camera", "notifications"'
  order="\"$1\", \"$2\", $others"
  echo "{\"format\": 1, \"values\": {\"OnboardingCompleted\": true, \"SectionOrder\": [$order]}}" \
    >"$XDG_CONFIG_HOME/Korvid/defaults.json"
}
start_korvid() {
  : >"$probe"
  QT_QPA_PLATFORM=xcb KORVID_PROBE_FILE="$probe" KORVID_FRAME_TRACE="$frames" \
    KORVID_LYRICS_ENDPOINT="http://127.0.0.1:9/api/get" "$korvid" >>"$work/korvid.log" 2>&1 &
  pid=$!
  pids+=($pid)
  wait_for grep -q '"kind":"relocate"' "$probe"
}
write_defaults music system
start_korvid
settled() { grep -c "\"kind\":\"settled\".*\"section\":\"$1\".*\"to\":\"full\"" "$probe" || true; }

# Measures Korvid and its child processes for $seconds and prints one line
# (and the threads that woke and ran most).
measure() {
  if [ -n "$profiles" ]; then
    mkdir -p "$profiles"
    perf record -q --call-graph dwarf,16384 -p "$pid" -o "$profiles/$1.data" -- sleep "$seconds" >/dev/null 2>&1 &
    recorder=$!
  fi
  python3 - "$1" "$pid" "$seconds" <<'EOF'
import os, sys, time
name, root, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])

def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None

def family():
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read(f"/proc/{entry}/stat")
            if stat:
                children.setdefault(int(stat.rsplit(")", 1)[1].split()[1]), []).append(int(entry))
    out, todo = [], [root]
    while todo:
        p = todo.pop()
        out.append(p)
        todo += children.get(p, [])
    return out

def sample():
    cpu, tasks = {}, {}
    for p in family():
        stat = read(f"/proc/{p}/stat")
        if not stat:
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat.rsplit(")", 1)[1].split()
        try:
            threads = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        # Time on a processor in nanoseconds, from each thread's schedstat
        # (the ticks of /proc/PID/stat are too coarse for an idle program).
        ran, ranByThread = 0, {}
        for t in threads:
            schedstat = read(f"/proc/{p}/task/{t}/schedstat")
            ranByThread[t] = int(schedstat.split()[0]) if schedstat else 0
            ran += ranByThread[t]
        cpu[p] = (comm, ran)
        for t in threads:
            status = read(f"/proc/{p}/task/{t}/status")
            if not status:
                continue
            values = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
            # Threads without a name of their own carry the program's: tell
            # them apart by where they wait (poll, futex, nanosleep, ...).
            name = values["Name"].strip()
            wchan = read(f"/proc/{p}/task/{t}/wchan")
            if name == stat[stat.index("(") + 1:stat.rindex(")")] and wchan and wchan != "0":
                name = f"{name}[{wchan}]"
            tasks[(p, int(t))] = (name, int(values["voluntary_ctxt_switches"]), ranByThread.get(t, 0))
    return cpu, tasks

def memory(p):
    values = {}
    for line in (read(f"/proc/{p}/smaps_rollup") or "").splitlines()[1:]:
        key, rest = line.split(":", 1)
        values[key] = int(rest.split()[0])
    status = read(f"/proc/{p}/status") or ""
    threads = next((int(l.split()[1]) for l in status.splitlines() if l.startswith("Threads:")), 0)
    return values.get("Rss", 0) / 1024, values.get("Pss", 0) / 1024, threads

cpu0, tasks0 = sample()
start = time.monotonic()
time.sleep(seconds)
cpu1, tasks1 = sample()
elapsed = time.monotonic() - start

def share(nanoseconds):
    return 100 * nanoseconds / 1e9 / elapsed

own = cpu1.get(root, ("", 0))[1] - cpu0.get(root, ("", 0))[1]
helpers = sum(t - cpu0.get(p, ("", 0))[1] for p, (_, t) in cpu1.items() if p != root)
wakes, ran, ownWakes, helperWakes = {}, {}, 0, 0
for key, (comm, count, time) in tasks1.items():
    woke = count - tasks0.get(key, (comm, 0, 0))[1]
    label = comm if key[0] == root else f"{cpu1.get(key[0], ('?',))[0]}/{comm}"
    wakes[label] = wakes.get(label, 0) + woke
    ran[label] = ran.get(label, 0) + time - tasks0.get(key, (comm, 0, 0))[2]
    if key[0] == root:
        ownWakes += woke
    else:
        helperWakes += woke
rss, pss, threads = memory(root)
helperRss = sum(memory(p)[0] for p in cpu1 if p != root)
print(f"{name:8} CPU {share(own):6.3f} % (helpers {share(helpers):.3f} %)   wake-ups {ownWakes / elapsed:6.1f}/s"
      f" (helpers {helperWakes / elapsed:.1f}/s)   RSS {rss:.1f} MB  PSS {pss:.1f} MB (helpers' RSS {helperRss:.1f} MB)"
      f"   threads {threads}")
top = sorted(((n, label) for label, n in wakes.items() if n > 0), reverse=True)[:6]
print("         woke most: " + ", ".join(f"{label} {n / elapsed:.1f}/s" for n, label in top))
busiest = sorted(((n, label) for label, n in ran.items() if n > 0), reverse=True)[:6]
print("         ran most:  " + ", ".join(f"{label} {share(n):.3f} %" for n, label in busiest))
EOF
  [ -z "$profiles" ] || wait "$recorder" || true
}

# Closed: start-up work (fonts, first paints) ends before measuring.
xdotool mousemove 960 700
sleep 5
if ((trace)); then
  strace -c -f -p "$pid" -o "$work/strace.txt" &
  tracer=$!
fi
measure closed
if ((trace)); then
  kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
  echo "         system calls (strace -c -f, $seconds s):"
  awk 'NR > 2 && $1 !~ /^-/ && NF >= 5 {print}' "$work/strace.txt" | sort -k4 -n -r | head -8 | sed 's/^/           /'
fi

# Playing: the music wing shows and the equalizer taps the player's stream.
mpv --no-config --script="$mpris" --ao=pulse --vo=null --no-terminal --loop-file=inf "$work/tone.flac" \
  >/dev/null 2>&1 &
player=$!
pids+=($player)
wait_for grep -q '"kind":"activity".*"section":"music"' "$probe"
wait_for sh -c 'pactl list short source-outputs | grep -q .'
sleep 3
measure playing

# Open on music: a click on the music wing opens its section.
before=$(settled music)
xdotool mousemove 960 8 click 1
wait_for sh -c "[ \$(grep -c '\"kind\":\"settled\".*\"section\":\"music\".*\"to\":\"full\"' '$probe') -gt $before ]"
sleep 2
measure music

# Open on system statistics: nothing playing, and Korvid started again with
# that section first, so a click on the island opens it.
kill "$player" "$pid"
wait "$player" "$pid" 2>/dev/null || true
write_defaults system music
start_korvid
xdotool mousemove 960 700
sleep 3
before=$(settled system)
xdotool mousemove 960 8 click 1
wait_for sh -c "[ \$(grep -c '\"kind\":\"settled\".*\"section\":\"system\".*\"to\":\"full\"' '$probe') -gt $before ]"
sleep 2
measure system

echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
((cycles)) || exit 0

# Opening and closing.
xdotool mousemove 960 700 click 1
sleep 1
: >"$frames"
for _ in $(seq "$cycles"); do
  before=$(grep -c '"kind":"settled"' "$probe")
  xdotool mousemove 960 8 click 1
  wait_for sh -c "[ \$(grep -c '\"kind\":\"settled\"' '$probe') -gt $before ]"
  before=$(grep -c '"kind":"settled"' "$probe")
  xdotool mousemove 960 700 click 1
  wait_for sh -c "[ \$(grep -c '\"kind\":\"settled\"' '$probe') -gt $before ]"
  sleep 0.3
done
python3 - "$frames" "$cycles" <<'EOF'
import sys
times = [float(line.split()[0]) for line in open(sys.argv[1]) if line.strip()]
period = 1 / 60
late = total = 0
worst = 0.0
for a, b in zip(times, times[1:]):
    gap = b - a
    if gap > 0.25:  # between two animations
        continue
    total += 1
    worst = max(worst, gap)
    if gap > 1.5 * period:
        late += 1
print(f"open and close, {sys.argv[2]} cycles: {total} frame gaps, {late} late (over 25 ms), longest {1000 * worst:.1f} ms")
EOF
