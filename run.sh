#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zorvane.
set -euo pipefail
# A project named on the command line is relative to where the user ran this, and the
# program's file dialogs start there too.
caller_dir="$PWD"
cd "$(dirname "$0")"
source scripts/setup.sh
zv_install_packages
zv_build
app="$(realpath "${ZV_BUILD_DIR:-build}/app/zorvane")"
service="$(realpath "${ZV_BUILD_DIR:-build}/service/zorvane-service")"

# The program signs in with the web service: our own runs beside it unless another answers.
source scripts/service.sh
zv_start_service "$service"
trap zv_stop_service EXIT
cd "$caller_dir"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Zorvane under xvfb-run (an invisible X server)."
  xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
else
  "$app" "$@"
fi
