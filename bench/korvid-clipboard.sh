#!/usr/bin/env bash
# What other applications' copies cost Korvid while it records the clipboard
# history. Starts the release build of Korvid on a private desktop (Xvfb
# 1920x1080 with openbox, a private session bus, a fresh HOME of a returning
# user with the clipboard section on), then copies, one after the other:
#
#   a 20 MB text        xclip, one line of text;
#   a 200 MB text       xclip (over the history's 1,000,000-byte limit);
#   a 20-megapixel PNG  of noise, about 60 MB (over the 20 MiB limit), xclip;
#   a 20-megapixel PNG  of a screenshot's kind, a few MB (recorded), xclip;
#   a silent owner      a program that takes the clipboard and never
#                       answers anyone (Xlib through python3's ctypes).
#
# A timer asks the main thread to run every 10 ms (KORVID_MAIN_THREAD_TRACE);
# for each copy it reports how late the main thread ran from the copy to
# 8 s after it (the 99th percentile and the longest), and Korvid's resident
# memory (VmRSS) just before the copy and 8 s after it, with the growth.
#
#   bench/korvid-clipboard.sh [--korvid PATH] [--no-build]
#
# --korvid measures another build (run a before and an after build back to
# back under the same load).
set -euo pipefail

build=1
korvid=""
while (($#)); do
  case "$1" in
    --korvid) korvid="$(realpath "$2")"; build=0; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
korvid="${korvid:-$repo/build/release/bin/Korvid}"
((build)) && "$repo/scripts/build-release"
for tool in Xvfb openbox xclip xprop python3 dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "korvid-clipboard: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done

bench_name=korvid-clipboard
# shellcheck source=bench/desktop-support.sh
source "$repo/bench/desktop-support.sh"
now() { python3 -c 'import time; print(f"{time.monotonic():.6f}")'; }

echo "Korvid: $korvid"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

start_desktop
start_session_bus

probe="$work/probe.jsonl"
trace="$work/main-thread.txt"
mkdir -p "$XDG_CONFIG_HOME/Korvid"
echo '{"format": 1, "values": {"OnboardingCompleted": true, "SectionOrder": ["clipboard", "home", "shelf", "timer", "calendar", "notes", "audio", "quick", "watch", "aiusage", "camera", "notifications"]}}' \
  >"$XDG_CONFIG_HOME/Korvid/defaults.json"

# The copies' data, made before Korvid starts.
head -c 20000000 /dev/zero | tr '\0' 'a' >"$work/20mb.txt"
head -c 200000000 /dev/zero | tr '\0' 'b' >"$work/200mb.txt"
python3 - "$work" <<'EOF'
import os, struct, sys, zlib
folder = sys.argv[1]
width, height = 5472, 3648  # 20 megapixels
def png(path, rows):
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    compressor = zlib.compressobj(6)
    body = b"".join(compressor.compress(b"\0" + row) for row in rows) + compressor.flush()
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", body) + chunk(b"IEND", b""))
png(f"{folder}/noise.png", (os.urandom(width * 3) for _ in range(height)))
# A screenshot's kind: flat areas and a few edges.
rows = []
for y in range(height):
    level = (y // 200) % 5 * 50
    rows.append(bytes([level, 40, 90]) * (width // 2) + bytes([230, 230, 230]) * (width - width // 2))
png(f"{folder}/screen.png", rows)
EOF
echo "noise.png: $(($(stat -c %s "$work/noise.png") / 1000000)) MB, screen.png: $(($(stat -c %s "$work/screen.png") / 1000)) KB"

# An owner that takes the clipboard and never answers: it reads no event at all.
cat >"$work/silent-owner.py" <<'EOF'
import ctypes, time
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [ctypes.c_uint] + [ctypes.c_ulong] * 2
x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x11.XOpenDisplay(None)
window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
x11.XSetSelectionOwner(display, x11.XInternAtom(display, b"CLIPBOARD", 0), window, 0)
x11.XSync(display, 0)
time.sleep(3600)
EOF

: >"$probe"
: >"$trace"
QT_QPA_PLATFORM=xcb KORVID_PROBE_FILE="$probe" KORVID_MAIN_THREAD_TRACE="$trace" \
  KORVID_LYRICS_ENDPOINT="http://127.0.0.1:9/api/get" "$korvid" >>"$work/korvid.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for grep -q '"kind":"relocate"' "$probe"
# Until the history is read and the children have started.
sleep 8

rss() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
# Waits until the main thread ran again at least $1 s after monotonic time $2
# (a blocked main thread writes no samples), for at most 300 s.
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

owner=""
copy() {
  local what="$1"
  shift
  [ -n "$owner" ] && { kill "$owner" 2>/dev/null || true; wait "$owner" 2>/dev/null || true; }
  local before copied after
  before=$(rss)
  copied=$(now)
  "$@" &
  owner=$!
  pids+=("$owner")
  ran_after 8 "$copied"
  after=$(rss)
  python3 - "$trace" "$copied" "$what" "$before" "$after" <<'EOF'
import sys
trace, start, what, before, after = sys.argv[1], float(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
late = sorted(float(b) for a, b in (l.split() for l in open(trace) if len(l.split()) == 2)
              if start <= float(a) <= start + 8)
p99 = late[min(len(late) - 1, int(len(late) * 0.99))] if late else 0
print(f"{what:22} main thread late: p99 {p99:6.1f} ms, longest {max(late, default=0):7.1f} ms;"
      f" RSS {before / 1024:6.1f} -> {after / 1024:6.1f} MB ({(after - before) / 1024:+.1f} MB)")
EOF
}

copy "a 20 MB text" xclip -selection clipboard -quiet -i "$work/20mb.txt"
copy "a 200 MB text" xclip -selection clipboard -quiet -i "$work/200mb.txt"
copy "a 20 MP PNG (noise)" xclip -selection clipboard -quiet -t image/png -i "$work/noise.png"
copy "a 20 MP PNG (screen)" xclip -selection clipboard -quiet -t image/png -i "$work/screen.png"
copy "a silent owner" python3 "$work/silent-owner.py"
echo "Korvid's peak RSS (VmHWM): $(awk '/^VmHWM/ {print $2}' "/proc/$pid/status") kB"

started=$(now)
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
echo "quit after the silent owner's claim: $(python3 -c "import time; print(f'{time.monotonic() - $started:.2f}')") s"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
