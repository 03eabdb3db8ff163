# Shared by the bench scripts that start Korvid on a private desktop; sourced,
# with `bench_name` (for messages) set first and, optionally, `wait_tries`
# (tenths of a second wait_for waits; default 300).
#
#   work      a temporary folder, removed at exit
#   pids      processes started in the background, ended at exit, last first
#   wait_for  runs a command until it succeeds, or gives up and exits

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
