#!/usr/bin/env bash
# run.sh's service start, with a fake service program and a fake curl: when it starts
# one, with what data folder, port and secret, and that it stops only its own.
set -uo pipefail
source_dir="${1:?source folder}"
work="$(mktemp -d)"
trap 'kill "${ZV_SERVICE_PID:-}" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

mkdir -p "$work/bin"
# curl answers the ping exactly while something "answers" on the port.
cat > "$work/bin/curl" <<FAKE
#!/usr/bin/env bash
[ -e "$work/answering" ]
FAKE
# The service notes its arguments and secret, then answers until it is stopped.
cat > "$work/bin/fake-service" <<FAKE
#!/usr/bin/env bash
echo "\$*" >> "$work/started"
echo "\$ZORVANE_SIGN_SECRET" > "$work/secret-seen"
touch "$work/answering"
trap 'rm -f "$work/answering"; exit 0' TERM
while :; do sleep 0.05; done
FAKE
chmod +x "$work/bin/curl" "$work/bin/fake-service"
export PATH="$work/bin:$PATH" XDG_DATA_HOME="$work/data"
unset ZORVANE_API_BASE ZORVANE_SIGN_SECRET
source "$source_dir/scripts/service.sh"
data="$work/data/zorvane-service"

# Nothing answers and no other service named: ours starts on 18531 with its own folder.
zv_start_service "$work/bin/fake-service"
check "a service was started" test -n "$ZV_SERVICE_PID"
check "port and data folder" test "$(cat "$work/started")" = "--port 18531 --data $data"
check "the data folder is the user's alone" test "$(stat -c %a "$data")" = 700
check "service.json is the user's alone" test "$(stat -c %a "$data/service.json")" = 600
secret="$(sed -n 's/.*"signSecret":"\([0-9a-f]*\)".*/\1/p' "$data/service.json")"
check "a 32-byte secret" test "${#secret}" = 64
check "the program gets the secret" test "${ZORVANE_SIGN_SECRET:-}" = "$secret"
check "the service gets the same secret" test "$(cat "$work/secret-seen")" = "$secret"
pid="$ZV_SERVICE_PID"
zv_stop_service
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
check "stopping ends that service" bash -c "! kill -0 $pid 2>/dev/null"

# A second start keeps the secret.
zv_start_service "$work/bin/fake-service"
check "the secret is made once" test "$ZORVANE_SIGN_SECRET" = "$secret"
zv_stop_service
for _ in $(seq 1 50); do [ -e "$work/answering" ] || break; sleep 0.05; done
rm -f "$work/started"

# One already answers on the port: none is started, and stopping touches nothing.
touch "$work/answering"
zv_start_service "$work/bin/fake-service"
check "none started beside an answering one" test -z "$ZV_SERVICE_PID" -a ! -e "$work/started"
rm -f "$work/answering"

# ZORVANE_API_BASE names another service: none is started.
ZORVANE_API_BASE=https://example.test/v3 zv_start_service "$work/bin/fake-service"
check "none started for another service" test -z "$ZV_SERVICE_PID" -a ! -e "$work/started"

# run.sh itself uses these functions.
check "run.sh starts and stops through them" \
  bash -c "grep -q '^zv_start_service \"\$service\"' '$source_dir/run.sh' && grep -q 'trap zv_stop_service EXIT' '$source_dir/run.sh'"

[ "$failures" -eq 0 ]
