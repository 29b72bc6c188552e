#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds tika.exe and umzug.exe for 64-bit Windows with Debian's mingw-w64 and
# writes into OUTDIR (default dist):
#   tika-umzug-VERSION-windows-x64.zip        the programs, SDL2.dll, README.txt,
#                                             COPYING, SDL2's licence
#   tika-umzug-VERSION-windows-x64-setup.exe  the installer (NSIS)
#   scripts/build-windows.sh [OUTDIR]
# Installs what it needs from Debian when missing. SDL2 and libpng are built
# from Debian's own source packages (apt-get source, through an apt
# configuration of this build folder's own that leaves the machine's alone)
# with the same toolchain, once per version: build-windows/deps holds them.
# Then it types what a developer types:
#   cmake --preset windows && cmake --build --preset windows --target windows_packages
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
out=${1:-dist}
build=build-windows  # the preset's folder
deps=$build/deps
jobs=${TU_JOBS:-$(nproc)}

scripts/setup.sh --for=windows

# ---- Debian's source packages, through a private apt configuration --------
# deb-src entries for the Debian mirrors (and suites) the machine's apt uses;
# lists and downloads stay in the build folder.
apt_dir=$PWD/$deps/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
signed_by=""
[ -f "$keyring" ] && signed_by="[signed-by=$keyring] "
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' \
  'Origin: Debian' | sort -u |
  while read -r uri suite component; do
    echo "deb-src $signed_by$uri $suite $component"
  done >"$apt_dir/sources.list.new"
[ -s "$apt_dir/sources.list.new" ] || {
  echo "build-windows.sh: the machine's apt names no Debian mirror" >&2
  exit 1
}
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::State::lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
EOF
# Run as root, apt downloads as _apt, who cannot write into this folder.
[ "$(id -u)" -eq 0 ] && echo 'APT::Sandbox::User "root";' >>"$apt_dir/apt.conf"
export APT_CONFIG=$apt_dir/apt.conf
# The lists are fetched once; a second run works from them without the network.
if ! cmp -s "$apt_dir/sources.list.new" "$apt_dir/sources.list" ||
  ! compgen -G "$apt_dir/lists/*Sources*" >/dev/null; then
  mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
  apt-get update -qq
else
  rm "$apt_dir/sources.list.new"
fi

# The newest version of source package $1 whose files the mirror has.
source_versions() {
  apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -ruV
}

# Unpacks source package $1 of version $2 into $3 (once).
unpack_source() {
  local name=$1 version=$2 into=$3
  [ -f "$into/.unpacked" ] && return 0
  rm -rf "$into" "$deps/src/$name"
  mkdir -p "$deps/src/$name"
  (cd "$deps/src/$name" && apt-get source -qq "$name=$version" >/dev/null 2>&1) || return 1
  mv "$deps/src/$name"/"$name"-*/ "$into"
  rm -rf "$deps/src/$name"
  touch "$into/.unpacked"
}

# Builds the CMake project in $1 (options after $3) into $2 with the Windows
# toolchain, once: $2/.built marks it done.
cmake_build() {
  local src=$1 prefix=$2
  shift 2
  [ -f "$prefix/.built" ] && return 0
  echo "Building $(basename "$prefix") for Windows"
  local work=$deps/src/$(basename "$prefix")-build
  rm -rf "$work" "$prefix"
  mkdir -p "$deps/src"
  { cmake -S "$src" -B "$work" --toolchain "$source_dir/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
    cmake --build "$work" -j"$jobs" && cmake --install "$work"; } >"$work.log" 2>&1 ||
    { tail -20 "$work.log" >&2; exit 1; }
  rm -rf "$work" "$work.log"
  touch "$prefix/.built"
}

# Builds source package $1 (options after $2) into deps/$2-VERSION with its
# licence files, and points deps/$2 at it.
build_dependency() {
  local name=$1 link=$2
  shift 2
  local version="" tried=()
  for v in $(source_versions "$name"); do
    if [ -f "$deps/$link-$v/.built" ] || unpack_source "$name" "$v" "$deps/src/$name-$v"; then
      version=$v
      break
    fi
    tried+=("$v")
  done
  [ -n "$version" ] || {
    echo "build-windows.sh: cannot fetch the source of $name (tried: ${tried[*]:-none})" >&2
    exit 1
  }
  local prefix=$PWD/$deps/$link-$version src=$deps/src/$name-$version
  if [ ! -f "$prefix/.built" ]; then
    cmake_build "$src" "$prefix" "$@"
    mkdir -p "$prefix/licence"
    cp "$src/debian/copyright" "$prefix/licence/copyright"
    for f in LICENSE.txt LICENSE COPYING; do
      [ -f "$src/$f" ] && cp "$src/$f" "$prefix/licence/$f"
    done
  fi
  ln -sfn "$link-$version" "$deps/$link"
}

build_dependency libsdl2 sdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_CCACHE=OFF
build_dependency libpng1.6 libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -Dld-version-script=OFF
# GoogleTest for the tests under Wine, from the sources that Debian's
# googletest package installs.
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
cmake_build /usr/src/googletest "$PWD/$deps/googletest-$gtest_version" -DBUILD_GMOCK=OFF
ln -sfn "googletest-$gtest_version" "$deps/googletest"

# ---- The programs and their packages ---------------------------------------
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs" --target windows_packages
mkdir -p "$out"
cp "$build"/packages/tika-umzug-*-windows-x64.zip "$build"/packages/tika-umzug-*-windows-x64-setup.exe "$out/"
ls -l "$out"/tika-umzug-*-windows-x64*
