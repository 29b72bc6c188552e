// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/sdl_library.h"

#include <dlfcn.h>

#include <string>

namespace host {

std::unique_ptr<SdlLibrary> SdlLibrary::Load(std::string& error) {
  void* handle = nullptr;
  // The loader's reason: of the first name that is there (a library it
  // depends on is missing, or memory ran out while mapping), else that the
  // library is not installed.
  std::string reason;
  bool reason_is_absence = true;
  for (const std::string name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
    handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
    const char* text = dlerror();
    const std::string why = text ? text : "unknown error";
    const bool absent = why.rfind(name + ": cannot open shared object file", 0) == 0;
    if (reason.empty() || (reason_is_absence && !absent)) {
      reason = why;
      reason_is_absence = absent;
    }
  }
  if (!handle) {
    error = "could not load SDL2: " + reason;
    return nullptr;
  }
  auto sdl = std::make_unique<SdlLibrary>();
  sdl->handle = handle;
#define TU_SDL_LOAD(name)                                                           \
  sdl->name = reinterpret_cast<decltype(&SDL_##name)>(dlsym(handle, "SDL_" #name)); \
  if (!sdl->name) {                                                                 \
    error = "SDL2 lacks SDL_" #name;                                                \
    return nullptr;                                                                 \
  }
  TU_SDL_FUNCTIONS(TU_SDL_LOAD)
#undef TU_SDL_LOAD
  sdl->GetWindowSizeInPixels = reinterpret_cast<void (*)(SDL_Window*, int*, int*)>(
      dlsym(handle, "SDL_GetWindowSizeInPixels"));
  sdl->SetTextureScaleMode = reinterpret_cast<int (*)(SDL_Texture*, SDL_ScaleMode)>(
      dlsym(handle, "SDL_SetTextureScaleMode"));
  return sdl;
}

}  // namespace host
