#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the browser pages with Debian's emscripten (installed when missing;
# nothing else is fetched) and copies them into OUTDIR (default web):
# tika.html, umzug.html and their .js and .wasm, plain static files.
#   scripts/build-web.sh [OUTDIR] [--serve]
# With --serve it then serves OUTDIR on http://127.0.0.1:8000/ until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."

out=web
serve=false
for arg in "$@"; do
  case "$arg" in
    --serve) serve=true ;;
    *) out=$arg ;;
  esac
done

TU_EXTRA_PACKAGES=${TU_WEB_EXTRA_PACKAGES:-} scripts/setup.sh --for=web

# Emscripten's tools run under Debian's python and find Debian's node modules.
export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
# The web preset: build-web, Release, cmake/toolchain-web.cmake.
build=build-web
# shellcheck disable=SC2086
cmake --preset web ${TU_WEB_CMAKE_ARGS:-} >/dev/null
cmake --build --preset web -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
mkdir -p "$out"
for program in tika umzug; do
  cp "$build/web/$program.html" "$build/web/$program.js" "$build/web/$program.wasm" "$out/"
done
echo "Pages in $out/: tika.html, umzug.html"
if $serve; then
  echo "Serving $out on http://127.0.0.1:8000/tika.html (Ctrl-C ends)"
  exec /usr/bin/python3 -m http.server 8000 --bind 127.0.0.1 --directory "$out"
fi
