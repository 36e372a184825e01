#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zv_install_packages
zv_build
export QT_QPA_PLATFORM=offscreen
cd "${ZV_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
