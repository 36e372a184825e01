#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zorvane.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zv_install_packages
zv_build
app="${ZV_BUILD_DIR:-build}/app/zorvane"
# glibc's heap on transparent huge pages (see README); set here, the program
# needs no restart of its own to get it. A value the user set stands.
case ":${GLIBC_TUNABLES:-}:" in
  *:glibc.malloc.hugetlb=*) ;;
  *) export GLIBC_TUNABLES="${GLIBC_TUNABLES:+${GLIBC_TUNABLES%:}:}glibc.malloc.hugetlb=1" ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Zorvane under xvfb-run (an invisible X server)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
fi
exec "$app" "$@"
