# SPDX-License-Identifier: GPL-2.0-or-later
# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, for std::thread and its kin):
#   cmake --preset windows      (or: cmake -S . -B build-windows --toolchain cmake/toolchain-mingw64.cmake)
# SDL2 and libpng are built from Debian's source packages into
# TU_WINDOWS_DEPS by scripts/build-windows.sh; zlib is libz-mingw-w64-dev.
# Tests run under Wine (tests/windows/wine.sh) as the cross-compiling
# emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TU_MINGW_TRIPLET x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER ${TU_MINGW_TRIPLET}-gcc-posix)
find_program(CMAKE_CXX_COMPILER ${TU_MINGW_TRIPLET}-g++-posix)
find_program(CMAKE_RC_COMPILER ${TU_MINGW_TRIPLET}-windres)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "mingw-w64 is missing: apt-get install g++-mingw-w64-x86-64-posix "
                      "(or run scripts/build-windows.sh)")
endif()

# Where SDL2 and libpng of this build were installed (each in a folder of its
# own: sdl2/, libpng/).
set(TU_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH
    "Folder of the cross-built SDL2 and libpng (scripts/build-windows.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TU_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${TU_MINGW_TRIPLET} ${TU_WINDOWS_DEPS}/libpng ${TU_WINDOWS_DEPS}/sdl2
    ${TU_WINDOWS_DEPS}/googletest)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib and libpng are linked in statically: the programs need no DLL but SDL2's.
set(ZLIB_USE_STATIC_LIBS ON)

# The C and C++ runtimes (libgcc, libstdc++, winpthreads) go into each
# program: what it imports is KERNEL32 and msvcrt (and SDL2.dll at run time).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine.sh)
