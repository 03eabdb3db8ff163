#!/usr/bin/env bash
# How long Korvid's quit takes, from SIGTERM until the process has ended (its
# exit reaped by this script), on a private desktop (Xvfb 1920x1080 with
# openbox, a private session bus, a fresh HOME of a returning user). Cases:
#
#   ordinary   the island on screen, 5 s after the start;
#   used       after a minute of use: four times the island opened by a
#              click, every section shown through its button (XTest clicks;
#              the music, AI usage and other sections start their helpers),
#              a text copied, and the island closed by a click elsewhere;
#   history    a clipboard history near its limits (199 texts of 950 KB, about
#              190 MB) and a copy made 0.5 s before the signal, whose save
#              is still pending then; whether clipboard.json holds the copy
#              afterwards and whether a temporary file was left;
#   largest    the same with the history's size set to 500 and 500 texts of
#              1,000,000 bytes (about 500 MB), the copy made once Korvid is
#              idle (its history read);
#   frozen     the session bus daemon stopped (SIGSTOP) once the calendar
#              client is loaded, 6 s after the start;
#   child      a `gsettings monitor` (the follower of the desktop's animation
#              setting) that ignores SIGTERM and never ends on its own (a
#              stand-in first in PATH).
#
# Each line gives the median and range of `--runs` quits, the exit statuses
# seen, and how many quits the watchdog cut short ("The quit did not finish"
# in the log). The load average before and after is printed.
#
#   bench/korvid-quit.sh [--runs N] [--korvid PATH] [--no-build] [--only CASE]
set -euo pipefail

runs=5
build=1
korvid=""
only=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --korvid) korvid="$(realpath "$2")"; build=0; shift 2 ;;
    --no-build) build=0; shift ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
[[ -n "$korvid" ]] || korvid="$repo/build/release/bin/Korvid"
((build)) && "$repo/scripts/build-release"
for tool in Xvfb openbox xprop xdotool xclip python3 dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "korvid-quit: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done

bench_name=korvid-quit
# shellcheck source=bench/desktop-support.sh
source "$repo/bench/desktop-support.sh"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start_desktop
support="$XDG_DATA_HOME/Korvid"
log="$work/korvid.log"

now() { date +%s%N; }
mapped() { grep -q "$2" "/proc/$1/maps" 2>/dev/null; }

# Starts Korvid (PID in $pid) and waits for the island.
start() {
  : >"$log"
  "$korvid" 2>>"$log" &
  pid=$!
  wait_for shown
}

# Sends SIGTERM and prints "milliseconds status cut".
quit() {
  local term ended status=0 cut=0
  term=$(now)
  kill -TERM "$pid"
  wait "$pid" || status=$?
  ended=$(now)
  grep -q "The quit did not finish" "$log" && cut=1
  echo "$(((ended - term) / 1000000)) $status $cut"
}

cat >"$work/summary.py" <<'PY'
import statistics, sys
rows = [line.split() for line in sys.stdin if line.strip()]
ms = [int(r[0]) for r in rows]
statuses = sorted({r[1] for r in rows})
cut = sum(int(r[2]) for r in rows)
extra = " ".join(r[3] for r in rows if len(r) > 3)
print(f"| {sys.argv[1]} | {statistics.median(ms):.0f} ms ({min(ms)}-{max(ms)}) | {','.join(statuses)} | {cut} of {len(rows)} | {extra} |")
PY
summary() { python3 "$work/summary.py" "$1"; }

want() { [[ -z "$only" || "$only" == "$1" ]]; }

echo "| case | SIGTERM -> ended | exit status | cut short | notes |"
echo "|---|---|---|---|---|"
start_session_bus

if want ordinary; then
  for _ in $(seq "$runs"); do
    fresh_home
    start
    sleep 5
    quit
  done | summary "ordinary, 5 s after the start"
fi

if want used; then
  # A click on the compact island at the top centre opens it pinned; its
  # fourteen section buttons lie in a row 215 pixels down, 30 apart, from
  # x 765 (1920x1080 at 96 dpi); a click below it closes it again.
  for _ in $(seq "$runs"); do
    fresh_home
    start
    for round in $(seq 4); do
      xdotool mousemove 960 10 click 1
      sleep 1
      for i in $(seq 0 13); do
        xdotool mousemove $((765 + i * 30)) 215 click 1
        sleep 1
      done
      echo "copy $round" | xclip -selection clipboard >/dev/null 2>&1
      xdotool mousemove 960 900 click 1
      sleep 1
    done
    quit
  done | summary "after a minute of use"
fi

# One quit beside the history in HISTORY, with a copy made 0.5 s before it:
# the quit's figures, and whether the copy was kept. WAIT is how the island is
# waited for (a command); SETTINGS are extra settings of the fresh home.
quit_beside() {
  local history=$1 wait=$2 settings=${3:-}
  fresh_home "$settings"
  cp "$history" "$support/clipboard.json"
  start
  # The history is read once the island is up; a copy is recorded only after it.
  $wait
  marker="copied just before the quit $RANDOM"
  echo -n "$marker" | xclip -selection clipboard >/dev/null 2>&1
  sleep 0.5
  quit >"$work/result"  # not in a subshell: only this shell can wait for Korvid
  result=$(cat "$work/result")
  kept=lost
  grep -q "$marker" "$support/clipboard.json" && kept=kept
  if ls "$support" | grep -q '\.tmp-'; then kept="$kept+temp"; fi
  echo "$result $kept"
}

if want history; then
  # Each text near the per-entry limit.
  make_history "$work/history.json" 950000
  for _ in $(seq "$runs"); do
    quit_beside "$work/history.json" "sleep 12"
  done | summary "history of 190 MB, a copy 0.5 s before"
fi

if want largest; then
  make_history "$work/largest.json" 1000000 500
  for _ in $(seq "$runs"); do
    quit_beside "$work/largest.json" settled '"ClipboardLimit": 500'
  done | summary "history of 500 MB (500 texts of 1,000,000 bytes), a copy 0.5 s before"
  rm -f "$work/largest.json"
fi

if want frozen; then
  for _ in $(seq "$runs"); do
    fresh_home
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/frozen" >/dev/null 2>&1 &
    daemon=$!
    wait_for test -S "$work/frozen"
    : >"$log"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/frozen" "$korvid" 2>>"$log" &
    pid=$!
    wait_for shown
    wait_for mapped "$pid" libKorvidCalendar
    sleep 2
    kill -STOP "$daemon"
    quit
    kill -CONT "$daemon"
    kill "$daemon"
    wait "$daemon" 2>/dev/null || true
    rm -f "$work/frozen"
  done | summary "session bus stopped after the start"
fi

if want child; then
  mkdir -p "$work/bin"
  cat >"$work/bin/gsettings" <<'SH'
#!/bin/sh
[ "$1" = get ] && { echo true; exit 0; }
trap '' TERM
while :; do sleep 1; done
SH
  chmod +x "$work/bin/gsettings"
  for _ in $(seq "$runs"); do
    fresh_home
    : >"$log"
    PATH="$work/bin:$PATH" "$korvid" 2>>"$log" &
    pid=$!
    wait_for shown
    sleep 5
    quit
  done | summary "a child that ignores SIGTERM"
fi

echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
