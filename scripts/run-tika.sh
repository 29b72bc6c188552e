#!/usr/bin/env bash
# Sets up, builds and runs tika in a window. Arguments go to tika (e.g. 1996).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build -DCMAKE_BUILD_TYPE=Release -DTU_TESTS=OFF -DTU_BENCH=OFF
exec build/calendar/tika "$@"
