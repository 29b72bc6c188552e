# SPDX-License-Identifier: GPL-2.0-or-later
# Cross build for the browser with Debian's emscripten package (no emsdk):
#   cmake -S . -B build-web --toolchain cmake/toolchain-web.cmake
# or `cmake --preset web`. Writes build-web/web/{tika,umzug}.{html,js,wasm}.
set(TU_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Debian's emscripten")
if(NOT EXISTS ${TU_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  message(FATAL_ERROR "emscripten is missing: apt-get install emscripten (or run scripts/build-web.sh)")
endif()
include(${TU_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
# The link runs Emscripten's JavaScript tools under Node, which finds Debian's
# node modules (acorn) only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
