#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what building and running needs, builds tika and umzug without
# tests and benchmarks, and runs one of them in a window:
#   scripts/run-tika.sh [ARGUMENT]...    tika, e.g. scripts/run-tika.sh 1996
#   scripts/run-umzug.sh [ARGUMENT]...   umzug
# The program is the one the script is named after; the arguments go to it.
# While apt-get runs it says so; the build's output goes to build/build.log
# and shows only when the build fails, so the program's screen comes first.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$(basename "$0" .sh)
program=${name#run-}
case $program in
  tika) binary=build/tika/tika ;;
  umzug) binary=build/umzug/umzug ;;
  *)
    echo "$0: run as scripts/run-tika.sh or scripts/run-umzug.sh" >&2
    exit 2
    ;;
esac
scripts/setup.sh --for=run --log=build/build.log build -DCMAKE_BUILD_TYPE=Release -DTU_TESTS=OFF \
  -DTU_BENCH=OFF
exec "$binary" "$@"
