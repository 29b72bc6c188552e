#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian 12 packages a purpose needs (only those missing), then,
# when a build folder is given, configures and builds into it with the CMake
# options that follow.
#
#   scripts/setup.sh [--for=PURPOSE[,PURPOSE]...] [BUILD_DIR [CMAKE_OPTION]...]
#
# Purposes (default: test):
#   run          build and run the programs (compiler, CMake, SDL2, libpng,
#                console-data's fonts)
#   test         run, plus GoogleTest, Xvfb and the tools of the install checks
#   bench        run, plus Google Benchmark, Xvfb, Xlib and Mesa's GL drivers
#   fuzz         run, plus clang and its libFuzzer runtime
#   package      run, plus dpkg-dev (dpkg-shlibdeps, the hardening flags of
#                dpkg-buildflags) for the Debian package
#   screenshots  run, plus ImageMagick
#   windows      run, plus mingw-w64 (posix threads), its zlib, Debian's
#                googletest sources and dpkg-dev for the Windows build, Wine,
#                Xvfb and xdotool for its tests, nsis and zip for its packages
# Extra packages: TU_EXTRA_PACKAGES="a b".
set -euo pipefail
cd "$(dirname "$0")/.."

purposes=test
if [[ ${1:-} == --for=* ]]; then
  purposes=${1#--for=}
  shift
fi

run_packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev zlib1g-dev console-data)
test_packages=(libgtest-dev libxtst-dev xvfb xauth x11-xkb-utils libxtst6 desktop-file-utils dpkg-dev groff-base
  man-db file lintian)
bench_packages=(libbenchmark-dev xvfb xauth libx11-dev libgl1-mesa-dri)
fuzz_packages=(clang-14 libclang-rt-14-dev)
package_packages=(dpkg-dev)
screenshots_packages=(imagemagick)
windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest dpkg-dev ca-certificates wine64
  xvfb xauth xdotool nsis zip)

packages=("${run_packages[@]}")
IFS=, read -r -a wanted <<<"$purposes"
for purpose in "${wanted[@]}"; do
  case $purpose in
    run) ;;
    test) packages+=("${test_packages[@]}") ;;
    bench) packages+=("${bench_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    package) packages+=("${package_packages[@]}") ;;
    screenshots) packages+=("${screenshots_packages[@]}") ;;
    windows) packages+=("${windows_packages[@]}") ;;
    *)
      echo "scripts/setup.sh: unknown purpose '$purpose' (run, test, bench, fuzz, package, screenshots, windows)" >&2
      exit 2
      ;;
  esac
done
# shellcheck disable=SC2206
packages+=(${TU_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # Unique names, in order.
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # Another apt or dpkg run (an update in the background) holds the lock for
  # a while: wait for it rather than fail.
  apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ $# -gt 0 ] || exit 0
build=$1
shift
cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
