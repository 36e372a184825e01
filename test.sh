#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zv_install_packages
# Everything but the benchmark programs no test runs (CMakeLists.txt, zv_test_build).
ZV_BUILD_TARGET=zv_test_build zv_build
export QT_QPA_PLATFORM=offscreen
# The run gets temporary folders of its own (Qt's runtime folder apart): whatever
# a test leaves in the temporary folder fails the run.
run_tmp="$(mktemp -d)"
run_runtime="$(mktemp -d)"
trap 'rm -rf "$run_tmp" "$run_runtime"' EXIT
export TMPDIR="$run_tmp"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$run_runtime}"
cd "${ZV_BUILD_DIR:-build}"
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
if [ -n "$(find "$run_tmp" -mindepth 1 -print -quit)" ]; then
  echo "The tests left these in the temporary folder:" >&2
  find "$run_tmp" -mindepth 1 -maxdepth 2 >&2
  status=1
fi
exit $status
