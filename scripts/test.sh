#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds and runs every test with the CMake presets (CMakePresets.json):
# the dev build, the headless-only build, the browser pages against the dev
# build, the sanitizer build (AddressSanitizer and UBSan), a short run of
# each fuzzer, then the Windows build and its tests under Wine. Each step is what a developer types, e.g.
#   cmake --workflow --preset dev
set -euo pipefail
cd "$(dirname "$0")/.."
# The presets leave the number of jobs to these (default: every CPU).
: "${CMAKE_BUILD_PARALLEL_LEVEL:=$(nproc)}" "${CTEST_PARALLEL_LEVEL:=$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL

# The test kit, and clang for the fuzzers at the end.
scripts/setup.sh --for=test,fuzz
cmake --workflow --preset dev

# The headless-only build: no SDL2 in it, its tests, the window refused with
# one line.
tests/headless_build.sh

# The browser pages (Emscripten) in headless chromium against the dev build.
tests/web/run.sh build-dev

# The real-window tests (label "window") run in the dev build only: the
# sanitizers slow the programs below the frame rate.
cmake --workflow --preset sanitize

# A short run of each fuzzer (clang, libFuzzer, ASan and UBSan).
fuzz/run.sh 10

# The Windows build (mingw-w64; SDL2, libpng and GoogleTest built from
# Debian's source packages once per clone, into build-windows/deps) with its
# zip and installer, then its tests under Wine against the dev build.
TU_JOBS=$CMAKE_BUILD_PARALLEL_LEVEL scripts/build-windows.sh dist
TU_JOBS=$CTEST_PARALLEL_LEVEL tests/windows/run.sh build-windows build-dev
