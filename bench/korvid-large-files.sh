#!/usr/bin/env bash
# Korvid with a very large clipboard history and a note at the notes limit.
# Starts the release build of Korvid on a private desktop (Xvfb 1920x1080
# with openbox, a private session bus, a fresh HOME of a returning user) and
# measures:
#
#   quit during the history read
#             a valid clipboard.json of 200 MB in the support folder, once
#             of 2,000 text entries of 100 KB, once of 1,000,000 of about
#             100 bytes of text and once of one entry whose text is 200 MB
#             (first an empty history: Korvid's own quit under the same
#             load); Korvid gets SIGTERM 1, 2, 4 and 8 s after it started (a
#             fresh start each): the time from the signal to the process's
#             end, and whether clipboard.json is still the file put there;
#   history read memory
#             the same file read to its end (Korvid left running until its
#             CPU use stays under 5 % of a core for 3 s): the peak resident
#             memory (VmHWM), the resident memory then, and how long the read
#             took;
#   opening a 4 MB note
#             notes.json holding one note of about 4 MB (57,000 lines), the
#             notes section first in the island; three times the pointer
#             rests 3 s on the island (which expands and shows the note's
#             peek) and clicks it (the section opens in full), then clicks
#             elsewhere; a timer asks the main thread to run every 10 ms
#             (KORVID_MAIN_THREAD_TRACE): the longest the main thread came
#             late from the pointer's arrival to 5 s after the click.
#
#   bench/korvid-large-files.sh [--korvid PATH] [--no-build] [--only quit|memory|notes]
#
# --korvid measures another build (run a before and an after build back to
# back under the same load).
set -euo pipefail

build=1
korvid=""
only=""
while (($#)); do
  case "$1" in
    --korvid) korvid="$(realpath "$2")"; build=0; shift 2 ;;
    --no-build) build=0; shift ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
korvid="${korvid:-$repo/build/release/bin/Korvid}"
((build)) && "$repo/scripts/build-release"
for tool in Xvfb openbox xdotool xprop python3 dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "korvid-large-files: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done

bench_name=korvid-large-files
wait_tries=600
# shellcheck source=bench/desktop-support.sh
source "$repo/bench/desktop-support.sh"
now() { python3 -c 'import time; print(f"{time.monotonic():.6f}")'; }

echo "Korvid: $korvid"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

# The desktop and the session bus.
start_desktop
start_session_bus

support="$XDG_DATA_HOME/Korvid"
probe="$work/probe.jsonl"
trace="$work/main-thread.txt"

# A returning user; the island opens on the first section named.
write_defaults() {
  mkdir -p "$XDG_CONFIG_HOME/Korvid"
  local others='"home", "shelf", "clipboard", "timer", "calendar", "notes", "audio", "quick", "watch", "aiusage", "camera", "notifications"'
  echo "{\"format\": 1, \"values\": {\"OnboardingCompleted\": true, \"SectionOrder\": [\"$1\", $others]}}" \
    >"$XDG_CONFIG_HOME/Korvid/defaults.json"
}
# A fresh support folder holding only what the run needs.
fresh_support() {
  rm -rf "$support"
  mkdir -p "$support"
}
start_korvid() {
  : >"$probe"
  : >"$trace"
  QT_QPA_PLATFORM=xcb KORVID_PROBE_FILE="$probe" KORVID_MAIN_THREAD_TRACE="$trace" \
    KORVID_LYRICS_ENDPOINT="http://127.0.0.1:9/api/get" "$korvid" >>"$work/korvid.log" 2>&1 &
  pid=$!
  pids+=($pid)
  started=$(now)
}

# Three histories of about 200 MB: 2,000 text entries of 100 KB, 1,000,000 of about 100 bytes,
# and one entry whose text is 200 MB (written a piece at a time, never held whole).
make_history() {
  python3 - "$1" "$2" "$3" <<'EOF'
import json, sys
path, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
line = "a line of copied text with some words in it, and a few more: é € 😀\n"
whole, rest = divmod(size, len(line.encode()))
escaped = lambda text: json.dumps(text, ensure_ascii=False)[1:-1]
piece, tail = escaped(line), escaped(line.encode()[:rest].decode(errors="ignore"))
with open(path, "w", encoding="utf-8") as out:
    out.write("[")
    for i in range(count):
        entry = {"id": f"00000000-0000-4000-8000-{i:012d}", "kind": "text", "copiedAt": 1767225600 - i,
                 "text": "@BODY@", "isPinned": False, "contentHash": f"h{i}"}
        before, after = json.dumps(entry, ensure_ascii=False).split("@BODY@")
        out.write(("," if i else "") + before + escaped(f"{i}: "))
        for start in range(0, whole, 10000):
            out.write(piece * min(10000, whole - start))
        out.write(tail + after)
    out.write("]")
EOF
}
shapes=("2000 100000" "1000000 100" "1 200000000")
# How a shape is named in the output.
entries() {
  case "$1" in
    0) echo "an empty history" ;;
    1) echo "1 entry" ;;
    *) echo "$1 entries" ;;
  esac
}
if [ -z "$only" ] || [ "$only" = quit ] || [ "$only" = memory ]; then
  for shape in "${shapes[@]}"; do
    read -r count size <<<"$shape"
    make_history "$work/clipboard-$count.json" "$count" "$size"
    echo "clipboard.json of $(entries "$count"): $(($(stat -c %s "$work/clipboard-$count.json") / 1000000)) MB"
  done
fi

if [ -z "$only" ] || [ "$only" = quit ]; then
  write_defaults home
  # An empty history first: Korvid's own quit, under the same load.
  make_history "$work/clipboard-0.json" 0 0
  for shape in "0 0" "${shapes[@]}"; do
    read -r count size <<<"$shape"
    for delay in 1 2 4 8; do
      fresh_support
      cp "$work/clipboard-$count.json" "$support/clipboard.json"
      start_korvid
      sleep "$delay"
      rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
      before=$(now)
      kill -TERM "$pid"
      wait "$pid" 2>/dev/null || true
      after=$(now)
      if cmp -s "$work/clipboard-$count.json" "$support/clipboard.json"; then kept="file unchanged"; else kept="FILE CHANGED"; fi
      python3 -c "print(f'$(entries "$count"), quit {$delay} s after the start: {($after - $before):.2f} s (RSS at the signal: $rss MB, $kept)')"
    done
  done
fi

if [ -z "$only" ] || [ "$only" = memory ]; then
  write_defaults home
  for shape in "${shapes[@]}"; do
    read -r count size <<<"$shape"
    fresh_support
    cp "$work/clipboard-$count.json" "$support/clipboard.json"
    start_korvid
    python3 - "$pid" "$started" "$(entries "$count")" <<'EOF'
import os, sys, time
pid, started, count = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
tick = os.sysconf("SC_CLK_TCK")
def cpu():
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick
def status(key):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(key):
            return int(line.split()[1]) / 1024
last, quiet, end = cpu(), 0, None
while time.monotonic() - started < 300:
    time.sleep(1)
    used = cpu()
    quiet = quiet + 1 if used - last < 0.05 else 0
    last = used
    if quiet >= 3 and time.monotonic() - started > 5:
        end = time.monotonic() - 3
        break
took = f"{end - started:.1f} s after the start" if end else "not over after 300 s"
print(f"{count}, history read: peak RSS {status('VmHWM'):.0f} MB, RSS then {status('VmRSS'):.0f} MB, "
      f"CPU {last:.1f} s, done {took}")
EOF
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
  done
fi

if [ -z "$only" ] || [ "$only" = notes ]; then
  write_defaults notes
  fresh_support
  python3 - "$support/notes.json" <<'EOF'
import json, sys
lines, size, i = [], 0, 0
while size < 3_990_000:
    line = f"- line {i}: a note that grew long, with words and words in it\n"
    lines.append(line)
    size += len(line.encode())
    i += 1
note = {"id": "00000000-0000-4000-8000-000000000001", "text": "# A long note\n" + "".join(lines),
        "updatedAt": 1767225600}
with open(sys.argv[1], "w", encoding="utf-8") as out:
    json.dump([note], out, ensure_ascii=False)
EOF
  echo "notes.json: $(stat -c %s "$support/notes.json") bytes"
  start_korvid
  wait_for grep -q '"kind":"relocate"' "$probe"
  xdotool mousemove 960 700
  sleep 5
  # Waits until the main thread ran again at least $1 s after monotonic time $2 (a blocked
  # main thread writes no samples), for at most 300 s.
  ran_after() {
    python3 - "$trace" "$2" "$1" <<'EOF'
import sys, time
trace, start, wait = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
while time.monotonic() < start + 300:
    if any(len(l.split()) == 2 and float(l.split()[0]) >= start + wait for l in open(trace)):
        break
    time.sleep(0.5)
EOF
  }
  for cycle in 1 2 3; do
    arrived=$(now)
    # The pointer rests on the island (it expands and shows the note's peek), then clicks.
    xdotool mousemove 960 8
    sleep 3
    xdotool click 1
    ran_after 8 "$arrived"
    python3 - "$trace" "$arrived" "$cycle" <<'EOF'
import sys
trace, start, cycle = sys.argv[1], float(sys.argv[2]), sys.argv[3]
samples = [l.split() for l in open(trace) if len(l.split()) == 2]
late = [float(b) for a, b in samples if float(a) >= start]
print(f"opening the 4 MB note, try {cycle}: the main thread's longest block {max(late, default=0):.0f} ms")
EOF
    left=$(now)
    xdotool mousemove 960 700 click 1
    ran_after 3 "$left"
  done
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
fi

echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
