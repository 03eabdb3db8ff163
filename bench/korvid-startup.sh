#!/usr/bin/env bash
# What it costs to start Korvid, beside desktop panels started the same way.
# Each program is started on a private desktop: Xvfb 1920x1080 with openbox,
# a private session bus and a private PulseAudio with a null sink, a fresh
# HOME of a returning user. One program runs at a time. For every start it
# measures, from the exec:
#
#   mapped   until its first window is mapped (the first MapNotify among the
#            root window's children after the exec, from xev: the window
#            manager's frame around it, or the window itself when the
#            window manager leaves it alone);
#   probe    until the island writes its first probe record (Korvid only:
#            KORVID_PROBE_FILE);
#
# each as wall time and as the CPU time of the process (user + system of
# all its threads, /proc/PID/stat), and until mapped and at 8 s also with
# its children's (every process of the session the program is started in,
# with what the children it reaped used); the shared libraries the process has
# mapped (/proc/PID/maps) once both came; and the CPU time and libraries
# 8 s after the exec, when what follows the first window is done.
# The programs take turns (Korvid, then each panel, then Korvid again, …),
# so they share the machine's load; the first round is discarded. It prints
# the median and the range of each figure, the libraries the program links
# (ldd), and the load average before and after.
#
#   bench/korvid-startup.sh [--runs N] [--korvid PATH]... [--panels LIST] [--no-build] [--list]
#
# --korvid measures another build of Korvid; given twice (a before and an
# after build), both take part in the same interleaved rounds. --panels is a
# comma-separated list of tint2 and xfce4-panel (default both); a missing
# panel is installed with apt-get. --list also prints, for each program, the
# file names of the libraries it had mapped once its window was up (last round).
#
# Goals: Korvid's CPU until mapped, with its children's, at most 1.5 times
# xfce4-panel's in the same run, and at most 80 libraries mapped at start.
set -euo pipefail

runs=10
build=1
korvids=()
panels="tint2,xfce4-panel"
list=0
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --korvid) korvids+=("$(realpath "$2")"); build=0; shift 2 ;;
    --panels) panels="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --list) list=1; shift ;;
    -h|--help) sed -n '2,35p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
((${#korvids[@]})) || korvids=("$repo/build/release/bin/Korvid")
((build)) && "$repo/scripts/build-release"

# The panels to compare with: the bench's own packages, not the project's.
IFS=, read -r -a panel_list <<<"$panels"
missing=()
for panel in "${panel_list[@]}"; do
  case "$panel" in
    tint2|xfce4-panel) command -v "$panel" >/dev/null || missing+=("$panel") ;;
    *) echo "korvid-startup: unknown panel $panel" >&2; exit 2 ;;
  esac
done
if ((${#missing[@]})); then
  sudo=""
  ((EUID)) && sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi
for tool in Xvfb openbox xev xprop stdbuf python3 dbus-daemon pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "korvid-startup: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done

bench_name=korvid-startup
# shellcheck source=bench/desktop-support.sh
source "$repo/bench/desktop-support.sh"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

start_desktop
start_session_bus
start_sound_server

# A returning user of Korvid (no first-run window), with the default sections.
mkdir -p "$XDG_CONFIG_HOME/Korvid"
echo '{"format": 1, "values": {"OnboardingCompleted": true}}' >"$XDG_CONFIG_HOME/Korvid/defaults.json"
# xfce4-panel with its default panels, so it asks nothing at its first start.
if [ -e /etc/xdg/xfce4/panel/default.xml ]; then
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cp /etc/xdg/xfce4/panel/default.xml "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
fi

python3 - "$work" "$runs" "$panels" "$list" "${korvids[@]}" <<'EOF'
import os, re, shutil, signal, statistics, subprocess, sys, threading, time

work, runs, panels, listing, korvids = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(","), sys.argv[4] == "1", sys.argv[5:]
settle = 8  # seconds after the exec
tick = os.sysconf("SC_CLK_TCK")

programs = []
for index, korvid in enumerate(korvids):
    name = "Korvid" if len(korvids) == 1 else f"Korvid {'before after'.split()[index] if len(korvids) == 2 else index + 1}"
    programs.append((name, [korvid], True))
for panel in panels:
    programs.append((panel, [panel], False))

# Maps on the root window, as xev reports them: (time, window).
maps, maps_lock = [], threading.Condition()
xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)

def follow():
    expecting = False
    for line in xev.stdout:
        if line.startswith("MapNotify event"):
            expecting = True
        elif expecting:
            expecting = False
            found = re.search(r"window (0x[0-9a-f]+)", line)
            if found:
                with maps_lock:
                    maps.append((time.monotonic(), found.group(1)))
                    maps_lock.notify_all()

threading.Thread(target=follow, daemon=True).start()
time.sleep(0.5)

def cpu(pid):
    """The CPU time of process `pid` (user + system of all its threads) and
    that of it and its children: every process of its session (each program
    starts a session of its own) with what their reaped children used, and
    the program's own reaped children."""
    own = family = None
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(entry) != pid and int(fields[3]) != pid:
            continue
        used = sum(int(value) for value in fields[11:15]) / tick
        family = (family or 0) + used
        if int(entry) == pid:
            own = (int(fields[11]) + int(fields[12])) / tick
    return own, family

def libraries(pid):
    found = set()
    try:
        with open(f"/proc/{pid}/maps") as f:
            for line in f:
                path = line.split()[-1] if "/" in line else ""
                if ".so" in os.path.basename(path):
                    found.add(os.path.basename(path))
    except OSError:
        pass
    return found

def start(command, korvid, probe):
    env = dict(os.environ)
    if korvid:
        env.update(QT_QPA_PLATFORM="xcb", KORVID_PROBE_FILE=probe,
                   KORVID_LYRICS_ENDPOINT="http://127.0.0.1:9/api/get")
    with maps_lock:
        seen = len(maps)
    log = open(os.path.join(work, "programs.log"), "a")
    began = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=log, stderr=log, start_new_session=True)
    result = {}
    deadline = began + 60
    checked = seen
    while time.monotonic() < deadline and ("mapped" not in result or (korvid and "probe" not in result)):
        if korvid and "probe" not in result and os.path.exists(probe) and os.path.getsize(probe) > 0:
            result["probe"] = (time.monotonic() - began, *cpu(process.pid))
        if "mapped" not in result:
            with maps_lock:
                maps_lock.wait(0.002)
                fresh = maps[checked:]
                checked = len(maps)
            if fresh:
                result["mapped"] = (fresh[0][0] - began, *cpu(process.pid))
        else:
            time.sleep(0.002)
        if process.poll() is not None:
            break
    result["libraries"] = libraries(process.pid)
    # What the whole start cost: the CPU time and libraries some seconds on,
    # once the work that follows the first window (and what a default start
    # defers, such as the calendars) is done.
    while time.monotonic() < began + settle and process.poll() is None:
        time.sleep(0.05)
    result["settled"] = (*cpu(process.pid), len(libraries(process.pid)))
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=30)
    except ProcessLookupError:
        pass
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    log.close()
    return result

figures = {name: [] for name, _, _ in programs}
for round in range(runs + 1):
    for name, command, korvid in programs:
        probe = os.path.join(work, f"probe-{round}.jsonl")
        if os.path.exists(probe):
            os.remove(probe)
        result = start(command, korvid, probe)
        if "mapped" not in result:
            print(f"{name}: no window mapped within 60 s (round {round})", file=sys.stderr)
        if round > 0:
            figures[name].append(result)
    time.sleep(1)
xev.terminate()

def spread(values, unit):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    scale = 1000 if unit == "ms" else 1
    return (f"{statistics.median(values) * scale:.0f} {unit} "
            f"({min(values) * scale:.0f} to {max(values) * scale:.0f})")

print(f"{runs} starts each after one discarded, interleaved; median (range)")
print(f"{'program':<14} {'ldd':>4} {'maps':>5} {'mapped wall':>20} {'mapped CPU':>20} {'+ children':>20} "
      f"{'probe wall':>20} {'probe CPU':>20} {'CPU at 8 s':>20} {'+ children':>20} {'maps 8 s':>8}")
medians = {}
for name, command, korvid in programs:
    results = figures[name]
    linked = subprocess.run(["ldd", shutil.which(command[0]) or command[0]], capture_output=True,
                            text=True).stdout.count("\n")
    mapped = [r["mapped"] for r in results if "mapped" in r]
    probe = [r["probe"] for r in results if "probe" in r]
    loaded = statistics.median([len(r["libraries"]) for r in results]) if results else 0
    settled = [r["settled"] for r in results if r["settled"][0] is not None]
    family = [m[2] for m in mapped if m[2] is not None]
    medians[name] = statistics.median(family) if family else None
    print(f"{name:<14} {linked:>4} {loaded:>5.0f} {spread([m[0] for m in mapped], 'ms'):>20} "
          f"{spread([m[1] for m in mapped], 'ms'):>20} {spread(family, 'ms'):>20} "
          f"{spread([p[0] for p in probe], 'ms') if korvid else '-':>20} "
          f"{spread([p[1] for p in probe], 'ms') if korvid else '-':>20} "
          f"{spread([s[0] for s in settled], 'ms'):>20} {spread([s[1] for s in settled], 'ms'):>20} "
          f"{statistics.median([s[2] for s in settled]) if settled else 0:>8.0f}")
print("ldd: lines of ldd (libraries linked); maps: shared libraries in /proc/PID/maps once the window")
print("is mapped (and the probe record written); CPU at 8 s, maps 8 s: 8 s after the exec; + children:")
print("the CPU time of the program and its children (its session, and the children it reaped)")
if medians.get("xfce4-panel"):
    for name, _, korvid in programs:
        if korvid and medians.get(name) is not None:
            print(f"{name}: CPU until mapped with children {medians[name] / medians['xfce4-panel']:.2f}x "
                  "xfce4-panel's (goal: at most 1.5x)")
if listing:
    for name, _, _ in programs:
        if figures[name]:
            found = sorted(figures[name][-1]["libraries"])
            print(f"\n{name}: {len(found)} libraries mapped once the window was up")
            print(" ".join(found))
EOF

echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
