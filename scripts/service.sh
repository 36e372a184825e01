# Our own web service beside the program (sourced by run.sh).
#
# zv_start_service PROGRAM: unless ZORVANE_API_BASE names another service, or one
# already answers on 127.0.0.1:18531, starts PROGRAM there with a data folder of its
# own (${XDG_DATA_HOME:-~/.local/share}/zorvane-service, owner-only) and a signing
# secret made once (service.json, mode 0600), exported as ZORVANE_SIGN_SECRET for the
# program. ZV_SERVICE_PID is the started service's PID, empty when none was started.
# zv_stop_service stops that service (by its PID) and nothing else.

zv_start_service() {
  local program="$1" service_dir
  ZV_SERVICE_PID=""
  if [ -n "${ZORVANE_API_BASE:-}" ] || curl -fsS -m 2 http://127.0.0.1:18531/ping >/dev/null 2>&1; then
    return 0
  fi
  service_dir="${XDG_DATA_HOME:-$HOME/.local/share}/zorvane-service"
  mkdir -p "$service_dir"
  chmod 700 "$service_dir"
  if [ ! -s "$service_dir/service.json" ]; then
    (umask 077; printf '{"signSecret":"%s"}\n' "$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')" \
      > "$service_dir/service.json")
  fi
  chmod 600 "$service_dir/service.json"
  ZORVANE_SIGN_SECRET="$(sed -n 's/.*"signSecret":"\([0-9a-f]*\)".*/\1/p' "$service_dir/service.json")"
  export ZORVANE_SIGN_SECRET
  "$program" --port 18531 --data "$service_dir" >/dev/null &
  ZV_SERVICE_PID=$!
  for _ in $(seq 1 50); do
    curl -fsS -m 1 http://127.0.0.1:18531/ping >/dev/null 2>&1 && break
    sleep 0.1
  done
}

zv_stop_service() {
  if [ -n "${ZV_SERVICE_PID:-}" ]; then
    kill "$ZV_SERVICE_PID" 2>/dev/null || true
    ZV_SERVICE_PID=""
  fi
}
