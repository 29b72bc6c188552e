#!/usr/bin/env bash
# Installs what the build needs on Debian 12 (only the packages that are
# missing), then configures and builds into the folder given as $1 with the
# CMake options that follow.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev console-data
  xvfb xauth x11-xkb-utils libxtst6 desktop-file-utils dpkg-dev groff-base man-db file libbenchmark-dev clang-14
  libclang-rt-14-dev ${TU_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=${1:-build}
shift || true
cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
