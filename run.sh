#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zorvane.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zv_install_packages
zv_build
app="${ZV_BUILD_DIR:-build}/app/zorvane"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Zorvane under xvfb-run (an invisible X server)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
fi
exec "$app" "$@"
