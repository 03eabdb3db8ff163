#!/usr/bin/env bash
# The local API over real sockets: the api-harness program driven by curl,
# nc and ss. Runs in a private network namespace when it can (root), so the
# fixed ports 7419-7429 collide with nothing; otherwise it picks a free-looking
# range of its own and checks the same behaviour relative to it.
#
#   curl-suite.sh path/to/api-harness
set -uo pipefail
harness=$1

if [[ -z "${KORVID_API_SUITE_NETNS:-}" ]] && command -v unshare >/dev/null && unshare -n true 2>/dev/null; then
  exec unshare -n env KORVID_API_SUITE_NETNS=1 bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
fi
if [[ -n "${KORVID_API_SUITE_NETNS:-}" ]]; then
  base=7419
else
  base=$((20000 + (RANDOM % 400) * 100))
fi
last=$((base + 10))

for tool in curl nc ss; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool" >&2
    [[ "${CI:-}" == "true" ]] && exit 1
    exit 0
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then
    echo "ok - $1"
  else
    echo "not ok - $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.05
  done
}

start_harness() {  # start_harness FOLDER: starts it on base..last, sets $port
  local folder=$1
  mkdir -p "$folder"
  "$harness" --ports "$base-$last" --support "$folder" --allow-after 1 2>"$folder/log" &
  pids+=($!)
  harness_pid=$!
  wait_for 20 test -s "$folder/api.json" || { echo "harness did not start"; cat "$folder/log"; exit 1; }
  port=$(sed -n 's/.*"port": *\([0-9]*\).*/\1/p' "$folder/api.json")
}

# call METHOD PATH [BODY] [TOKEN]: prints "STATUS BODY"
call() {
  local args=(-s -o "$work/body" -w '%{http_code}' -X "$1" "http://127.0.0.1:$port$2")
  [[ -n "${3:-}" ]] && args+=(-H 'Content-Type: application/json' --data "$3")
  [[ -n "${4:-}" ]] && args+=(-H "Authorization: Bearer $4")
  local status
  status=$(curl "${args[@]}")
  echo "$status $(cat "$work/body")"
}

token_for() {  # token_for NAME SCOPES-JSON
  call POST /v1/auth "{\"name\":\"$1\",\"scopes\":$2}" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p'
}

# ---- ports held by others: the server moves on, logging each failure
nc -l 127.0.0.1 "$base" >/dev/null 2>&1 &
pids+=($!)
nc -l 127.0.0.1 "$((base + 1))" >/dev/null 2>&1 &
pids+=($!)
held() { [[ $(ss -ltnH "( sport = :$base or sport = :$((base + 1)) )" | wc -l) -eq 2 ]]; }
wait_for 10 held || echo "nc did not listen"
start_harness "$work/one"
check "taken ports are skipped" "$((base + 2))" "$port"
check "one log line per taken port" 2 "$(grep -c 'api: port .* failed' "$work/one/log")"

# ---- activities
token=$(token_for suite '["activities","events","island"]')
check "a token is 47 characters" 47 "${#token}"
token_hash=$(printf %s "$token" | sha256sum | cut -d' ' -f1)
check "the registry keeps the token's SHA-256, not the token" "1 0" \
  "$(grep -c "\"tokenHash\":\"$token_hash\"" "$work/one/api-clients.json") $(grep -c -- "$token" "$work/one/api-clients.json")"
statuses=""
for method in PUT PUT DELETE DELETE; do
  statuses+="$(call "$method" /v1/activities/build '{"text":"Build"}' "$token" | cut -d' ' -f1) "
done
check "PUT, PUT, DELETE, DELETE" "201 200 200 404 " "$statuses"

# Four seconds leave the listing below its time on a loaded machine.
call PUT /v1/activities/brief '{"text":"Brief","expiresIn":4}' "$token" >/dev/null
check "a short activity is listed" '200 {"activities":["brief"]}' "$(call GET /v1/activities "" "$token")"
gone_brief() { [[ "$(call GET /v1/activities "" "$token")" == '200 {"activities":[]}' ]]; }
wait_for 10 gone_brief
check "expiresIn 4 is gone after its time" '200 {"activities":[]}' "$(call GET /v1/activities "" "$token")"

shelf_token=$(token_for shelfonly '["shelf"]')
check "no island scope" "403 missing_scope" "$(call GET /v1/state "" "$shelf_token" | sed 's/^\([0-9]*\) .*"code":"\([a-z_]*\)".*/\1 \2/')"

# ---- access request: scopes sorted and unique, the program as ss sees the caller
curl -s -X POST "http://127.0.0.1:$port/v1/auth" --data '{"name":"program","scopes":["shelf","activities","shelf"]}' \
  -o "$work/auth" -w '%{http_code}' >"$work/auth-status" &
curl_pid=$!
caller_pid() { ss -tnpH "( dport = :$port )" | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2; }
# The program is read in the same step that finds the pid, before curl can end.
seen=
caller_program() {
  local pid
  pid=$(caller_pid)
  [[ -n "$pid" ]] && seen=$(readlink "/proc/$pid/exe") && [[ -n "$seen" ]]
}
wait_for 10 caller_program
wait "$curl_pid"
check "auth answered 201" 201 "$(cat "$work/auth-status")"
check "granted scopes" '["activities","shelf"]' "$(sed -n 's/.*"scopes":\(\[[^]]*\]\).*/\1/p' "$work/auth")"
stored=$(grep -o '"name":"program","program":"[^"]*"' "$work/one/api-clients.json" | sed 's/.*"program":"\([^"]*\)"/\1/')
check "stored program is what ss shows" "$seen" "$stored"
check "stored program is curl" "$(readlink -f "$(command -v curl)")" "$stored"
check "registry mode" 600 "$(stat -c %a "$work/one/api-clients.json")"

# ---- a caller that hangs up while the consent waits: nothing is stored
clients_before=$(grep -o '"tokenHash"' "$work/one/api-clients.json" | wc -l)
curl -s -X POST "http://127.0.0.1:$port/v1/auth" --data '{"name":"waiting","scopes":["shelf"]}' >/dev/null &
waiting_pid=$!
wait_for 10 grep -q 'consent asked for waiting' "$work/one/log"
kill "$waiting_pid"
wait "$waiting_pid" 2>/dev/null
# A refused 409 does not count against the throttle, so probing is free until the slot is free.
probe() { probe_status=$(call POST /v1/auth '{"name":"deny-probe","scopes":["shelf"]}' | cut -d' ' -f1); [[ "$probe_status" != 409 ]]; }
wait_for 10 probe
check "the withdrawn request frees the slot" 403 "$probe_status"
check "nothing stored for it" "$clients_before" "$(grep -o '"tokenHash"' "$work/one/api-clients.json" | wc -l)"

# ---- event streams
curl -s -N "http://127.0.0.1:$port/v1/events" -H "Authorization: Bearer $token" >"$work/events" &
pids+=($!)
wait_for 10 grep -q ': connected' "$work/events"
call POST /v1/island '{"action":"open"}' "$token" >/dev/null
wait_for 10 grep -q 'event: island.opened' "$work/events"
check "island.opened reaches the stream" 1 "$(grep -c 'event: island.opened' "$work/events")"
for i in 2 3 4; do
  curl -s -N "http://127.0.0.1:$port/v1/events" -H "Authorization: Bearer $token" >"$work/events$i" &
  pids+=($!)
done
all_connected() { for i in 2 3 4; do grep -q ': connected' "$work/events$i" || return 1; done; }
wait_for 10 all_connected
check "fifth stream" "429" "$(call GET /v1/events "" "$token" | cut -d' ' -f1)"

kill "$harness_pid"
wait "$harness_pid" 2>/dev/null
check "api.json removed at quit" "no" "$([[ -e "$work/one/api.json" ]] && echo yes || echo no)"

# ---- the 65th connection is closed at once, unanswered
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
wait 2>/dev/null
pids=()
start_harness "$work/two"
fds=()
for i in $(seq 1 64); do
  exec {fd}<>"/dev/tcp/127.0.0.1/$port"
  fds+=("$fd")
done
# The 64 are accepted and idle (no request yet, inside the read timeout).
exec {extra}<>"/dev/tcp/127.0.0.1/$port"
if read -r -t 5 -u "$extra" line; then result="answered"; elif (($? > 128)); then result="kept open"; else result="closed"; fi
check "65th connection" "closed" "$result"
exec {extra}<&-
eval "exec ${fds[0]}<&-"
served() { [[ "$(call GET /v1 | cut -d' ' -f1)" == 200 ]]; }
wait_for 10 served
check "a place frees up when one closes" 200 "$(call GET /v1 | cut -d' ' -f1)"
for fd in "${fds[@]:1}"; do eval "exec $fd<&-"; done

echo "curl suite: $failures failure(s)"
exit $((failures > 0))
