#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds and runs every test: once in a normal build, once under
# AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The test kit, and clang for the fuzzers at the end.
scripts/setup.sh --for=test,fuzz build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTU_BENCH=OFF
ctest --test-dir build-test --output-on-failure -j"$jobs" --timeout 300

# The headless-only build: no SDL2 in it, the window refused with one line.
tests/headless_build.sh build-headless

# The browser pages (Emscripten) in headless chromium against this build.
tests/web/run.sh build-test

scripts/setup.sh --for=test build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTU_SANITIZE=ON -DTU_BENCH=OFF
# The real-window tests (label "window") compare what the X server shows with
# the program's frames on the real clock; the sanitizers slow the programs
# below the frame rate, so those run in the build above only.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 600 -LE '^window$'

# A short run of each fuzzer (clang, libFuzzer, ASan and UBSan).
fuzz/run.sh 10
