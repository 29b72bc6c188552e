#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer targets with clang (the fuzz preset, in build-fuzz) and
# runs each of them for a while (default 15 s; first argument: seconds). Exit
# code 0 when no fuzzer found a broken invariant, a crash or a sanitizer
# report. Installs clang-14 and libclang-rt-14-dev when missing
# (scripts/setup.sh --for=fuzz) unless CXX names another clang.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
compilers=""
if [ -n "${CXX:-}" ]; then
  compilers="-DCMAKE_C_COMPILER=${CC:-clang-14} -DCMAKE_CXX_COMPILER=$CXX"
else
  "$root/scripts/setup.sh" --for=fuzz
fi
if ! command -v "${CXX:-clang++-14}" >/dev/null 2>&1; then
  echo "fuzz/run.sh: ${CXX:-clang++-14} not found (Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 2
fi
cd "$root"
# shellcheck disable=SC2086
cmake --preset fuzz -DTU_FUZZ_SECONDS="$seconds" $compilers >/dev/null
: "${CMAKE_BUILD_PARALLEL_LEVEL:=$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL
cmake --build --preset fuzz
ctest --preset fuzz -j2
