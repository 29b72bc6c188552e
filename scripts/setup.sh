#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian 12 packages a purpose needs (only those missing), then,
# when a build folder is given, configures and builds into it with the CMake
# options that follow.
#
#   scripts/setup.sh [--for=PURPOSE[,PURPOSE]...] [--log=FILE] [BUILD_DIR [CMAKE_OPTION]...]
#
# With --log the build's output goes to FILE and is shown only when the build
# fails. Packages are installed by apt-get as root, or through sudo; without
# either the script says so in one line and ends with exit code 1.
#
# Purposes (default: test):
#   run          build and run the programs (compiler, CMake, SDL2, libpng,
#                console-data's fonts)
#   test         run, plus GoogleTest, Xvfb, weston (a Wayland compositor
#                without a seat, for the window's test), the tools of the
#                install checks and the terminal models the terminal pictures
#                are decoded with
#   bench        run, plus Google Benchmark, Xvfb, Xlib, Mesa's GL drivers,
#                Python, and xterm and kitty for the terminal host's figures
#   fuzz         run, plus clang and its libFuzzer runtime
#   package      run, plus dpkg-dev (dpkg-shlibdeps, the hardening flags of
#                dpkg-buildflags) for the Debian package
#   screenshots  run, plus ImageMagick
#   web          the browser pages alone (emscripten, node, CMake, g++)
#   windows      run, plus mingw-w64 (posix threads), its zlib, Debian's
#                googletest sources and dpkg-dev for the Windows build, Wine,
#                Xvfb and xdotool for its tests, nsis and zip for its packages
# Extra packages: TU_EXTRA_PACKAGES="a b".
set -euo pipefail
cd "$(dirname "$0")/.."

purposes=test
log=
while [[ ${1:-} == --* ]]; do
  case $1 in
    --for=*) purposes=${1#--for=} ;;
    --log=*) log=${1#--log=} ;;
    *)
      echo "scripts/setup.sh: unknown option '$1' (--for=PURPOSE, --log=FILE)" >&2
      exit 2
      ;;
  esac
  shift
done

run_packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev zlib1g-dev console-data)
test_packages=(libgtest-dev libxtst-dev xvfb xauth x11-xkb-utils libxtst6 desktop-file-utils dpkg-dev groff-base
  man-db file lintian weston libsixel-dev libvterm-dev xterm tmux kitty libgl1-mesa-dri)
bench_packages=(libbenchmark-dev xvfb xauth libx11-dev libgl1-mesa-dri python3 xterm kitty)
fuzz_packages=(clang-14 libclang-rt-14-dev)
package_packages=(dpkg-dev)
screenshots_packages=(imagemagick)
web_packages=(emscripten nodejs cmake make g++ zlib1g-dev console-data python3)
windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest dpkg-dev ca-certificates wine64
  xvfb xauth xdotool nsis zip)

packages=()
IFS=, read -r -a wanted <<<"$purposes"
for purpose in "${wanted[@]}"; do
  case $purpose in
    run) packages+=("${run_packages[@]}") ;;
    test) packages+=("${run_packages[@]}" "${test_packages[@]}") ;;
    bench) packages+=("${run_packages[@]}" "${bench_packages[@]}") ;;
    fuzz) packages+=("${run_packages[@]}" "${fuzz_packages[@]}") ;;
    package) packages+=("${run_packages[@]}" "${package_packages[@]}") ;;
    screenshots) packages+=("${run_packages[@]}" "${screenshots_packages[@]}") ;;
    web) packages+=("${web_packages[@]}") ;;
    windows) packages+=("${run_packages[@]}" "${windows_packages[@]}") ;;
    *)
      echo "scripts/setup.sh: unknown purpose '$purpose' (run, test, bench, fuzz, package, screenshots, web, windows)" >&2
      exit 2
      ;;
  esac
done
# shellcheck disable=SC2206
packages+=(${TU_EXTRA_PACKAGES:-})

# Runs a command with its output in LOG; shows that output when it fails.
logged() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    return 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # Unique names, in order.
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "scripts/setup.sh: the missing packages (${missing[*]}) need root to install, and sudo is not installed: run this script as root" >&2
      exit 1
    fi
    sudo=(sudo)
    sudo true # asks for the password, if any, before the output goes to a log
  fi
  # Another apt or dpkg run (an update in the background) holds the lock for
  # a while: wait for it rather than fail.
  apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
  apt_log=$(mktemp)
  trap 'rm -f "$apt_log"' EXIT
  echo "Updating the package lists (apt-get update) ..." >&2
  logged "$apt_log" "${apt[@]}" update
  echo "Installing ${missing[*]} and what they need (apt-get install; on a fresh machine this takes minutes) ..." >&2
  logged "$apt_log" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi

[ $# -gt 0 ] || exit 0
build=$1
shift
configure_and_build() {
  cmake -S . -B "$build" "$@" >/dev/null && cmake --build "$build" -j"$(nproc)"
}
if [ -z "$log" ]; then
  configure_and_build "$@"
  exit 0
fi
echo "Building into $build/ (its output: $log) ..." >&2
mkdir -p "$(dirname "$log")"
if ! logged "$log" configure_and_build "$@"; then
  echo "scripts/setup.sh: the build into $build/ failed (its output above is kept in $log)" >&2
  exit 1
fi
