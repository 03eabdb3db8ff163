#!/usr/bin/env bash
# Load on the local API of the real program: the release build of Korvid runs
# headless (Qt's offscreen platform, a fresh HOME) with its API on and 1,000
# allowed clients, and wrk drives it on the loopback interface.
#
#   bench/api-load.sh [--seconds N] [--connections "1 8 64"] [--clients N] [--no-build]
#
# For each connection count, two runs of N seconds (default 30), every request
# on a connection of its own as the server answers them:
# - GET /v1/me with a token, the tokens of all clients taken in turn (each
#   client may make 20 requests a second; the rest are 429 "rate_limited",
#   which still go through the token lookup and the router);
# - GET /v1 without a token.
# During each run the script reads
# - the main thread's delay: Korvid's main thread, which also draws the
#   island, is asked to run a timer every 10 ms (KORVID_MAIN_THREAD_TRACE)
#   and writes how late each firing came;
# - the resident memory (VmRSS), once a second;
# and during the token-less run at the most connections it also sends a
# request with a valid token every half second (curl) and times the answer.
# The resident memory is read before the first run and 10 s after the last.
#
# Goals: at least 20,000 requests a second with p99 under 5 ms at 64
# connections on 8 cores, the main thread's delay under 16 ms throughout, a
# request with a token answered in under 50 ms during the token-less load,
# and the memory back within 10 MB of its start.
set -euo pipefail

seconds=30
connections="1 8 64"
clients=1000
build=1
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --clients) clients="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,29p' "$0"; exit 0 ;;
    *) echo "api-load: unknown option $1" >&2; exit 2 ;;
  esac
done

repo="$(cd "$(dirname "$0")/.." && pwd)"
korvid="$repo/build/release/bin/Korvid"
for tool in wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "api-load: needs $tool (scripts/setup installs it)" >&2; exit 2; }
done
if ((build)); then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF "${launcher[@]}" >/dev/null
  cmake --build "$repo/build/release" --target Korvid -j4 >&2
fi

bench_name=api-load
# shellcheck source=bench/desktop-support.sh
source "$repo/bench/desktop-support.sh"

# The allowed clients: tokens for wrk, their hashes in api-clients.json.
support="$work/data/Korvid"
mkdir -p "$support" "$work/config/Korvid"
echo '{"format": 1, "values": {"OnboardingCompleted": true}}' >"$work/config/Korvid/defaults.json"
python3 - "$clients" "$support/api-clients.json" "$work/tokens" <<'EOF'
import base64, hashlib, json, secrets, sys, uuid
count, registry, tokens = int(sys.argv[1]), sys.argv[2], sys.argv[3]
entries, lines = [], []
for i in range(count):
    token = "kor_" + base64.urlsafe_b64encode(secrets.token_bytes(32)).decode().rstrip("=")
    lines.append(token)
    entries.append({"id": str(uuid.uuid4()).upper(), "name": f"load {i}", "tokenHash": hashlib.sha256(token.encode()).hexdigest(),
                    "scopes": ["events"], "created": 1767225600.0})
json.dump(entries, open(registry, "w"), separators=(",", ":"))
open(tokens, "w").write("\n".join(lines) + "\n")
EOF
cat >"$work/tokens.lua" <<EOF
local tokens = {}
for line in io.lines("$work/tokens") do tokens[#tokens + 1] = line end
local threads = 0
function setup(thread)
  thread:set("offset", threads * 251)
  threads = threads + 1
end
local i = 0
function request()
  i = i + 1
  return wrk.format("GET", "/v1/me", {["Authorization"] = "Bearer " .. tokens[((offset or 0) + i) % #tokens + 1]})
end
EOF

trace="$work/main-thread.txt"
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  QT_QPA_PLATFORM=offscreen KORVID_MAIN_THREAD_TRACE="$trace" "$korvid" >"$work/korvid.log" 2>&1 &
pid=$!
pids+=($pid)
for _ in $(seq 300); do
  [[ -s "$support/api.json" ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "api-load: Korvid ended" >&2; cat "$work/korvid.log" >&2; exit 1; }
  sleep 0.1
done
port=$(sed -n 's/.*"port": *\([0-9]*\).*/\1/p' "$support/api.json")
[[ -n "$port" ]] || { echo "api-load: Korvid wrote no api.json" >&2; exit 1; }
url="http://127.0.0.1:$port"
probe_token=$(head -n1 "$work/tokens")

rss() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
monotonic() { python3 -c 'import time; print(f"{time.monotonic():.6f}")'; }

# Start-up work (fonts, first paints, the sections) settles first; then the
# main thread's delay without any load, as the machine gives it.
sleep 5
quiet_start=$(monotonic)
sleep 10
quiet=$(python3 - "$trace" "$quiet_start" "$(monotonic)" <<'EOF'
import sys
start, end = float(sys.argv[2]), float(sys.argv[3])
d = sorted(float(l.split()[1]) for l in open(sys.argv[1]) if len(l.split()) == 2 and start <= float(l.split()[0]) <= end)
print(f"p99 {d[min(len(d) - 1, int(0.99 * len(d)))]:.1f} ms, longest {d[-1]:.1f} ms" if d else "no samples")
EOF
)
rss_before=$(rss)
echo "cores: $(nproc); load average before: $(cut -d' ' -f1-3 /proc/loadavg); Korvid pid $pid on port $port; $clients clients"
echo "resident memory before: $((rss_before / 1024)) MB; main-thread delay over 10 s without load: $quiet"
echo

results="$work/results.txt"
: >"$results"
last=${connections##* }
for c in $connections; do
  threads=$((c < 4 ? c : 4))
  for route in token none; do
    if [[ $route == token ]]; then
      args=(-s "$work/tokens.lua" "$url/v1/me")
      name="GET /v1/me, token"
    else
      args=("$url/v1")
      name="GET /v1, no token"
    fi
    : >"$work/rss.txt"
    (while kill -0 "$pid" 2>/dev/null; do rss >>"$work/rss.txt"; sleep 1; done) &
    sampler=$!
    prober=
    if [[ $route == none && $c == "$last" ]]; then
      : >"$work/probe.txt"
      (sleep 2
       end=$((SECONDS + seconds - 4))
       while ((SECONDS < end)); do
         curl -s -o /dev/null -w '%{time_total} %{http_code}\n' -H "Authorization: Bearer $probe_token" "$url/v1/me" >>"$work/probe.txt" || true
         sleep 0.5
       done) &
      prober=$!
    fi
    start=$(monotonic)
    wrk -t"$threads" -c"$c" -d"${seconds}s" --latency "${args[@]}" >"$work/wrk.txt" 2>&1 || true
    end=$(monotonic)
    kill "$sampler" 2>/dev/null || true
    [[ -n $prober ]] && wait "$prober" 2>/dev/null || true
    load=$(cut -d' ' -f1 /proc/loadavg)
    python3 - "$name" "$c" "$work/wrk.txt" "$trace" "$start" "$end" "$work/rss.txt" "$load" "${prober:+$work/probe.txt}" >>"$results" <<'EOF'
import re, sys
name, c, wrk_file, trace, start, end, rss_file, load = sys.argv[1:9]
probe_file = sys.argv[9] if len(sys.argv) > 9 else ""
start, end = float(start), float(end)
text = open(wrk_file).read()
def ms(value):
    number, unit = re.match(r"([\d.]+)(\w+)", value).groups()
    return float(number) * {"us": 0.001, "ms": 1, "s": 1000, "m": 60000}[unit]
rate = re.search(r"Requests/sec:\s+([\d.]+)", text)
p50 = re.search(r"\s50%\s+(\S+)", text)
p99 = re.search(r"\s99%\s+(\S+)", text)
errors = re.search(r"Socket errors: (.*)", text)
non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
total = re.search(r"(\d+) requests in", text)
delays = []
for line in open(trace):
    parts = line.split()
    if len(parts) == 2 and start <= float(parts[0]) <= end:
        delays.append(float(parts[1]))
delays.sort()
def pct(values, p):
    return values[min(len(values) - 1, int(p / 100 * len(values)))] if values else float("nan")
rss = [int(v) for v in open(rss_file).read().split()]
row = (f"| {name} | {c} | {float(rate.group(1)) if rate else 0:,.0f} | {ms(p50.group(1)) if p50 else float('nan'):.2f} ms "
       f"| {ms(p99.group(1)) if p99 else float('nan'):.2f} ms | {int(non2xx.group(1)) if non2xx else 0:,} of {int(total.group(1)) if total else 0:,} "
       f"| {errors.group(1) if errors else 'none'} | {pct(delays, 99):.1f} / {delays[-1] if delays else float('nan'):.1f} ms "
       f"| {max(rss) // 1024 if rss else 0} MB | {load} |")
print(row)
if probe_file:
    probes = [l.split() for l in open(probe_file) if l.strip()]
    times = sorted(float(t) * 1000 for t, code in probes if code == "200")
    refused = sum(1 for t, code in probes if code == "000")
    if probes:
        print(f"PROBE {len(probes)} requests with a token during the load: {len(times)} answered 200 "
              f"(median {pct(times, 50):.1f} ms, longest {times[-1] if times else float('nan'):.1f} ms), "
              f"{refused} closed unanswered (no free place among the 64), "
              f"{len(probes) - len(times) - refused} other")
EOF
    grep -v '^PROBE' "$results" | tail -n1
    sleep 2
  done
done
sleep 10
rss_after=$(rss)

echo
echo "| run | connections | requests/s | p50 | p99 | non-2xx | socket errors | main-thread delay p99 / max | peak RSS | load after |"
echo "|---|---|---|---|---|---|---|---|---|---|"
grep -v '^PROBE' "$results"
echo
grep '^PROBE' "$results" | sed 's/^PROBE //' || true
echo "main-thread delay over 10 s before the load: $quiet"
echo "resident memory: before $((rss_before / 1024)) MB, 10 s after the last run $((rss_after / 1024)) MB ($(((rss_after - rss_before) / 1024)) MB more)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
