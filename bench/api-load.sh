#!/usr/bin/env bash
# Load on the local API: wrk against the release api-harness (the real epoll
# listener, router, registry and limiter over stand-ins), one request per
# connection as the server answers them.
#
#   bench/api-load.sh [wrk options]     default: -t4 -c48 -d10s --latency
#
# Two runs: GET /v1 (no token) and GET /v1/me with a token. The token's client
# has a bucket of 40 and 20 a second, so after the burst almost every answer
# of the second run is 429 "rate_limited" (still a full request, router and
# answer). Targets: each at least 20,000 requests a second, p99 under 5 ms, no
# socket errors.
set -euo pipefail
cd "$(dirname "$0")/.."
wrk_options=("$@")
[[ ${#wrk_options[@]} -eq 0 ]] && wrk_options=(-t4 -c48 -d10s --latency)

for tool in wrk curl; do
    command -v "$tool" >/dev/null || { echo "api-load: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

# Only the harness, optimised (scripts/build-release builds everything).
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON >/dev/null
cmake --build build/release --target api-harness >&2
harness=build/release/bin/api-harness

work=$(mktemp -d)
harness_pid=
cleanup() {
    [[ -n "$harness_pid" ]] && kill "$harness_pid" 2>/dev/null && wait "$harness_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$harness" --support "$work" --allow-after 0.9 2>"$work/log" &
harness_pid=$!
for _ in $(seq 200); do
    [[ -s "$work/api.json" ]] && break
    sleep 0.05
done
port=$(sed -n 's/.*"port": *\([0-9]*\).*/\1/p' "$work/api.json")
[[ -n "$port" ]] || { echo "api-load: the harness did not start" >&2; cat "$work/log" >&2; exit 1; }

token=$(curl -s -X POST -H 'Content-Type: application/json' --data '{"name":"load","scopes":["events"]}' \
    "http://127.0.0.1:$port/v1/auth" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
[[ -n "$token" ]] || { echo "api-load: no token" >&2; exit 1; }

echo "cores: $(nproc); wrk ${wrk_options[*]}; port $port"
echo
echo "== GET /v1"
wrk "${wrk_options[@]}" "http://127.0.0.1:$port/v1"
echo
echo "== GET /v1/me with a token"
wrk "${wrk_options[@]}" -H "Authorization: Bearer $token" "http://127.0.0.1:$port/v1/me"
