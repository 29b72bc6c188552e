#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer targets with clang in build-fuzz and runs each of them
# for a while (default 15 s; first argument: seconds). Exit code 0 when no
# fuzzer found a broken invariant, a crash or a sanitizer report. Installs
# clang-14 and libclang-rt-14-dev when missing (scripts/setup.sh --for=fuzz)
# unless CXX names another clang.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-15}
cc=${CC:-clang-14}
cxx=${CXX:-clang++-14}
if [ -z "${CXX:-}" ]; then
  "$root/scripts/setup.sh" --for=fuzz
fi
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz/run.sh: $cxx not found (Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 2
fi
CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTU_FUZZ=ON \
  -DTU_TESTS=OFF -DTU_BENCH=OFF -DTU_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_all
if [ ! -f "$build/fuzz/CTestTestfile.cmake" ]; then
  echo "fuzz/run.sh: the fuzz folder is not part of the build; add add_subdirectory(fuzz) to CMakeLists.txt" >&2
  exit 2
fi
ctest --test-dir "$build/fuzz" -j2 --output-on-failure
