#!/usr/bin/env bash
# The cost of Korvid sitting idle, and the smoothness of opening and closing
# the island. Starts the release build of Korvid on a private X desktop
# (Xvfb 1920x1080 with openbox, a fresh HOME, no compositing manager), waits
# until the island is placed, then:
#
# - idle: leaves the island compact for 30 s and reports the CPU time the
#   process used meanwhile (utime + stime from /proc/PID/stat) as a share of
#   one core, and the peak resident memory (VmHWM from /proc/PID/status);
# - open and close: opens the island by a click on it and closes it by a
#   click elsewhere, several times, and counts the frames of the outline animation that came
#   late against 60 Hz (a gap between frames longer than 1.5 frame periods,
#   25 ms), from the frame trace of KORVID_FRAME_TRACE.
#
#   bench/korvid-idle.sh [--seconds N] [--cycles N] [--no-build]
#
# Goals: under 0.5 % of one core and under 80 MB when idle.
set -euo pipefail

seconds=30
cycles=10
build=1
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --cycles) cycles="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
korvid="$repo/build/release/bin/Korvid"
((build)) && "$repo/scripts/build-release"
for tool in Xvfb openbox xdotool xprop python3; do
  command -v "$tool" >/dev/null || { echo "korvid-idle: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
  for _ in $(seq 300); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "korvid-idle: gave up waiting for: $*" >&2
  exit 1
}

Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>"$work/display" 2>/dev/null &
pids+=($!)
wait_for test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox >/dev/null 2>&1 &
pids+=($!)
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

probe="$work/probe.jsonl"
# A returning user: no first-run window over the desktop.
mkdir -p "$work/config/Korvid"
echo '{"format": 1, "values": {"OnboardingCompleted": true}}' >"$work/config/Korvid/defaults.json"
frames="$work/frames.txt"
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb \
  KORVID_PROBE_FILE="$probe" KORVID_FRAME_TRACE="$frames" "$korvid" >"$work/korvid.log" 2>&1 &
pid=$!
pids+=($pid)
wait_for grep -q '"kind":"relocate"' "$probe"
# Let start-up work (fonts, first paints) finish before measuring.
xdotool mousemove 960 700
sleep 3

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
start=$(ticks)
sleep "$seconds"
end=$(ticks)
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
python3 - "$start" "$end" "$hz" "$seconds" "$hwm" <<'EOF'
import sys
start, end, hz, seconds, hwm_kb = (float(v) for v in sys.argv[1:])
cpu = (end - start) / hz
print(f"idle {seconds:.0f} s compact: CPU {cpu:.3f} s = {100 * cpu / seconds:.3f} % of one core; peak RSS {hwm_kb / 1024:.1f} MB")
EOF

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
