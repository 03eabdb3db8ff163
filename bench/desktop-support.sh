# Shared by the bench scripts that start Korvid on a private desktop; sourced,
# with `bench_name` (for messages) set first and, optionally, `wait_tries`
# (tenths of a second wait_for waits; default 300).
#
#   work      a temporary folder, removed at exit
#   pids      processes started in the background, ended at exit, last first
#   wait_for  runs a command until it succeeds, or gives up and exits
#   start_desktop, start_session_bus, start_sound_server
#             the private desktop, session bus and PulseAudio (below)
#   shown     whether Korvid's island window is on screen
#   fresh_home, make_history
#             an empty Korvid home, a clipboard history near its limits (below)
#   settled   waits until Korvid ($pid) has been idle for 3 s (below)

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
  for _ in $(seq "${wait_tries:-300}"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "$bench_name: gave up waiting for: $*" >&2
  exit 1
}

# A private desktop: Xvfb 1920x1080 with openbox, and a fresh HOME under
# $work/home with its XDG folders (exported, with DISPLAY).
start_desktop() {
  Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>"$work/display" 2>/dev/null &
  pids+=($!)
  wait_for test -s "$work/display"
  export DISPLAY=":$(head -n1 "$work/display")"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
  export XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# A private session bus (DBUS_SESSION_BUS_ADDRESS exported).
start_session_bus() {
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >/dev/null 2>&1 &
  pids+=($!)
  wait_for test -S "$work/bus"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
}

# A private PulseAudio with one null sink, "Speakers" (PULSE_SERVER exported).
start_sound_server() {
  mkdir -p "$work/pulse"
  cat >"$work/pulse/default.pa" <<PA
load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers
load-module module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1
PA
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    -F "$work/pulse/default.pa" >/dev/null 2>&1 &
  pids+=($!)
  export PULSE_SERVER="unix:$work/pulse/native"
  wait_for pactl info
}

shown() { xdotool search --onlyvisible --name '^Korvid Island$' >/dev/null 2>&1; }

# fresh_home [SETTINGS]: an empty Korvid home (config, data, cache) past its
# first run; SETTINGS are more members of its settings' values, as JSON
# ('"ClipboardLimit": 500').
fresh_home() {
  rm -rf "$HOME/config" "$HOME/data" "$HOME/cache"
  mkdir -p "$XDG_CONFIG_HOME/Korvid" "$XDG_DATA_HOME/Korvid"
  echo "{\"format\": 1, \"values\": {\"OnboardingCompleted\": true${1:+, $1}}}" \
    >"$XDG_CONFIG_HOME/Korvid/defaults.json"
}

# settled: waits (at most 300 s) until Korvid ($pid) used under 5 % of a core
# for 3 s: its clipboard history is read.
settled() {
  python3 - "$pid" "$bench_name" <<'EOF'
import os, sys, time
pid, name = int(sys.argv[1]), sys.argv[2]
tick = os.sysconf("SC_CLK_TCK")
def cpu():
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick
started, last, quiet = time.monotonic(), cpu(), 0
while quiet < 3:
    if time.monotonic() - started > 300:
        sys.exit(f"{name}: Korvid still busy 300 s after its start")
    time.sleep(1)
    used = cpu()
    quiet = quiet + 1 if used - last < 0.05 else 0
    last = used
EOF
}

# make_history FILE BYTES [COUNT]: a clipboard history of COUNT text entries
# (199 when not given: the default entry limit less one) of BYTES bytes of
# UTF-8 each ("<n>: " and lines of text).
make_history() {
  python3 - "$1" "$2" "${3:-199}" <<'EOF'
import functools, json, sys
size, count = int(sys.argv[2]), int(sys.argv[3])
line = "a line of copied text with some words in it, and a few more: é € 😀\n"
@functools.cache
def body(n):
    # n bytes: the lines cut where a character ends, filled up with dots.
    text = (line * (n // len(line.encode()) + 1)).encode()[:n].decode(errors="ignore")
    text += "." * (n - len(text.encode()))
    return json.dumps(text, ensure_ascii=False)[1:-1]
with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write("[")
    for i in range(count):
        entry = {"id": f"00000000-0000-4000-8000-{i:012d}", "kind": "text", "copiedAt": 1767225600 - i,
                 "text": "@BODY@", "isPinned": False, "contentHash": f"h{i}"}
        before, after = json.dumps(entry).split("@BODY@")
        prefix = f"{i}: "
        out.write(("," if i else "") + before + prefix + body(size - len(prefix.encode())) + after)
    out.write("]")
EOF
}
