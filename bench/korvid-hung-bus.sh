#!/usr/bin/env bash
# What a session bus that does not answer costs Korvid's start and quit, on a
# private desktop (Xvfb 1920x1080 with openbox, a fresh HOME of a returning
# user). For each kind of session bus it starts Korvid `--runs` times and
# measures, as wall time:
#
#   window   from the exec until the island's window ("Korvid Island") is
#            on screen (xdotool, looked at every 10 ms);
#   quit     from SIGTERM, sent once the window is up, until the process
#            has ended (its exit reaped by this script).
#
# The buses: a private bus daemon (the ordinary case), the same kind of
# daemon stopped with SIGSTOP (a hung one), a socket that takes connections
# and never answers, and no bus at all (an address nobody listens on). A last
# case holds Korvid's main thread inside a library: a bus that answers the
# first connection (it is relayed to the private daemon) and then no other,
# so Qt's accessibility bridge waits for good as the event loop begins;
# SIGTERM is sent once a second connection was taken, and `quit` is how long
# the bounded quit then takes. It prints the median and the range of each
# figure and the load average before and after.
#
#   bench/korvid-hung-bus.sh [--runs N] [--korvid PATH] [--no-build]
set -euo pipefail

runs=5
build=1
korvid=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --korvid) korvid="$(realpath "$2")"; build=0; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
[[ -n "$korvid" ]] || korvid="$repo/build/release/bin/Korvid"
((build)) && "$repo/scripts/build-release"
for tool in Xvfb openbox xprop xdotool python3 dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "korvid-hung-bus: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done

bench_name=korvid-hung-bus
# shellcheck source=bench/desktop-support.sh
source "$repo/bench/desktop-support.sh"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start_desktop
start_session_bus
live="$DBUS_SESSION_BUS_ADDRESS"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_CONFIG_HOME/Korvid"
echo '{"format": 1, "values": {"OnboardingCompleted": true}}' >"$XDG_CONFIG_HOME/Korvid/defaults.json"

# A stopped bus daemon.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/stopped" >/dev/null 2>&1 &
pids+=($!)
wait_for test -S "$work/stopped"
stopped_daemon=${pids[-1]}
kill -STOP "$stopped_daemon"
# A stopped process takes SIGTERM only once it runs again.
trap 'kill -CONT "$stopped_daemon" 2>/dev/null || true; cleanup' EXIT

# A bus that relays its first `answered` connections to the private daemon and
# holds every later one without a word; it writes how many it took into COUNT.
cat >"$work/bus.py" <<'PY'
import socket, sys, threading
path, daemon, answered, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(64)
held = []
def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    for end in (source, sink):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
taken = 0
while True:
    client, _ = server.accept()
    taken += 1
    with open(count, "w") as out:
        out.write(str(taken))
    if taken <= answered:
        relay = socket.socket(socket.AF_UNIX)
        relay.connect(daemon)
        threading.Thread(target=pump, args=(client, relay), daemon=True).start()
        threading.Thread(target=pump, args=(relay, client), daemon=True).start()
    else:
        held.append(client)
PY
fake_bus() {  # name answered
  rm -f "$work/$1" "$work/$1.count"
  python3 "$work/bus.py" "$work/$1" "$work/bus" "$2" "$work/$1.count" &
  pids+=($!)
  wait_for test -S "$work/$1"
}
fake_bus silent 0

now() { date +%s%N; }
taken() { [[ -s "$work/$1.count" ]] && (($(cat "$work/$1.count") >= $2)); }

# Starts Korvid on `address` and prints "window quit" in milliseconds; with
# `held` (a fake bus's name), SIGTERM goes once that bus took two connections
# and the window is not waited for ("-" in its place).
run() {  # address [held]
  local start shown_at term ended
  start=$(now)
  DBUS_SESSION_BUS_ADDRESS="$1" "$korvid" 2>>"$work/korvid.log" &
  local pid=$!
  if [[ -n "${2:-}" ]]; then
    wait_for taken "$2" 2
    shown_at=-
  else
    wait_for shown
    shown_at=$((($(now) - start) / 1000000))
    sleep 1  # the start's later work (the children held for the window)
  fi
  term=$(now)
  kill -TERM "$pid"
  wait "$pid" || true
  ended=$(now)
  echo "$shown_at $(((ended - term) / 1000000))"
}

cat >"$work/summary.py" <<'PY'
import statistics, sys
rows = [line.split() for line in sys.stdin if line.strip()]
def column(i):
    values = [int(r[i]) for r in rows if r[i] != "-"]
    if not values:
        return "-"
    return f"{statistics.median(values):.0f} ms ({min(values)}-{max(values)})"
print(f"| {sys.argv[1]} | {column(0)} | {column(1)} |")
PY
summary() { python3 "$work/summary.py" "$1"; }  # label, then lines "window quit" on stdin

echo "| session bus | exec -> island on screen | SIGTERM -> ended |"
echo "|---|---|---|"
run "$live" >/dev/null  # discarded: the first start fills the caches
for case in live stopped silent none; do
  case "$case" in
    live) address="$live"; label="a bus that answers" ;;
    stopped) address="unix:path=$work/stopped"; label="a stopped bus daemon" ;;
    silent) address="unix:path=$work/silent"; label="a socket that never answers" ;;
    none) address="unix:path=$work/nobody"; label="no bus (nobody listens)" ;;
  esac
  for _ in $(seq "$runs"); do run "$address"; done | summary "$label"
done
for _ in $(seq "$runs"); do
  fake_bus first 1
  run "unix:path=$work/first" first
  kill "${pids[-1]}"
done | summary "main thread held in Qt's accessibility bridge"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
