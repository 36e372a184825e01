#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need,
# then configures and builds. Sourced by run.sh and test.sh so both stay in step.
set -euo pipefail

ZV_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
  libqt6sql6-sqlite libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libpugixml-dev zlib1g-dev libssl-dev libqrencode-dev
  libboost-dev libboost-stacktrace-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl-dev libxkbcommon-dev
  xvfb xauth unzip zip python3 opencc xdotool x11-apps openbox imagemagick curl zbar-tools
  fonts-comic-neue fonts-wqy-microhei
  chromium
  poppler-utils
  libxml2-utils
)

# The icon libraries and the HTML player are built from npm packages, and the player's
# tests drive chromium from node; a node already on the PATH is kept.
if ! command -v npm >/dev/null 2>&1; then
  ZV_PACKAGES+=(nodejs npm)
fi

zv_install_packages() {
  local missing=()
  local p
  for p in "${ZV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

zv_build() {
  local build_dir="${ZV_BUILD_DIR:-build}"
  local type="${ZV_BUILD_TYPE:-RelWithDebInfo}"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  # Relative paths and no working-folder hash let a fresh clone in another
  # folder reuse what an earlier build compiled.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DZV_UNITY_BUILD="${ZV_UNITY_BUILD:-ON}" "$@"
  fi
  # ZV_JOBS caps parallel compiles on a shared machine; ZV_BUILD_TARGET builds one
  # target (test.sh: zv_test_build) instead of everything.
  cmake --build "$build_dir" --parallel "${ZV_JOBS:-$(nproc)}" ${ZV_BUILD_TARGET:+--target "$ZV_BUILD_TARGET"}
}
