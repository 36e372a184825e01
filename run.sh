#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zorvane.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zv_install_packages
zv_build
app="${ZV_BUILD_DIR:-build}/app/zorvane"
service="${ZV_BUILD_DIR:-build}/service/zorvane-service"

# The program signs in with the web service. Unless ZORVANE_API_BASE names another
# one, or one already answers on the default port, our own peer runs beside it on
# 127.0.0.1 with a data folder of its own and a signing secret made once (mode 0600).
service_pid=""
if [ -z "${ZORVANE_API_BASE:-}" ] && ! curl -fsS -m 2 http://127.0.0.1:18531/ping >/dev/null 2>&1; then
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
  "$service" --port 18531 --data "$service_dir" >/dev/null &
  service_pid=$!
  trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do
    curl -fsS -m 1 http://127.0.0.1:18531/ping >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Zorvane under xvfb-run (an invisible X server)."
  xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
else
  "$app" "$@"
fi
