// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2's shared library as the system opens one at run time: dlopen on Linux
// (sdl_loader_posix.cpp), LoadLibrary on Windows (sdl_loader_windows.cpp).
#pragma once

#include <string>

namespace host {

// SDL2, by the names it has on this system; null, and the reason, when it is
// not there or not one this system can load.
void* OpenSdlLibrary(std::string& error);

// A function of the library by its name; null when the library lacks it.
void* SdlSymbol(void* library, const char* name);

}  // namespace host
