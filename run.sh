#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zorvane.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zv_install_packages
zv_build
app="${ZV_BUILD_DIR:-build}/app/zorvane"
service="${ZV_BUILD_DIR:-build}/service/zorvane-service"

# The program signs in with the web service: our own runs beside it unless another answers.
source scripts/service.sh
zv_start_service "$service"
trap zv_stop_service EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Zorvane under xvfb-run (an invisible X server)."
  xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
else
  "$app" "$@"
fi
