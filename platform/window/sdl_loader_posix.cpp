// SPDX-License-Identifier: GPL-2.0-or-later
#include <dlfcn.h>

#include "platform/window/sdl_loader.h"

namespace host {

void* OpenSdlLibrary(std::string& error) {
  for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  error = std::string("SDL2 is not installed (") + dlerror() + ")";
  return nullptr;
}

void* SdlSymbol(void* library, const char* name) {
  return dlsym(library, name);
}

}  // namespace host
