// SPDX-License-Identifier: GPL-2.0-or-later
#include <dlfcn.h>

#include "platform/window/sdl_loader.h"

namespace host {

void* OpenSdlLibrary(std::string& error) {
  // The loader's reason: of the first name that is there (a library it
  // depends on is missing, or memory ran out while mapping), else that the
  // library is not installed.
  std::string reason;
  bool reason_is_absence = true;
  for (const std::string name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
    if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* text = dlerror();
    const std::string why = text ? text : "unknown error";
    const bool absent = why.rfind(name + ": cannot open shared object file", 0) == 0;
    if (reason.empty() || (reason_is_absence && !absent)) {
      reason = why;
      reason_is_absence = absent;
    }
  }
  error = "could not load SDL2: " + reason;
  return nullptr;
}

void* SdlSymbol(void* library, const char* name) {
  return dlsym(library, name);
}

}  // namespace host
