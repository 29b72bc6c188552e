// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/sdl_library.h"

#include <string>

#include "platform/window/sdl_loader.h"

namespace host {

std::unique_ptr<SdlLibrary> SdlLibrary::Load(std::string& error) {
  void* handle = OpenSdlLibrary(error);
  if (!handle) return nullptr;
  auto sdl = std::make_unique<SdlLibrary>();
  sdl->handle = handle;
// For Init this looks up "SDL_Init" and stores it in sdl->Init with the header's type. The return
// leaves Load itself at the first name not found; the struct is freed, but the library stays open.
#define TU_SDL_LOAD(name)                                                               \
  sdl->name = reinterpret_cast<decltype(&SDL_##name)>(SdlSymbol(handle, "SDL_" #name)); \
  if (!sdl->name) {                                                                     \
    error = "SDL2 lacks SDL_" #name;                                                    \
    return nullptr;                                                                     \
  }
  TU_SDL_FUNCTIONS(TU_SDL_LOAD)
#undef TU_SDL_LOAD
  sdl->GetWindowSizeInPixels = reinterpret_cast<void (*)(SDL_Window*, int*, int*)>(
      SdlSymbol(handle, "SDL_GetWindowSizeInPixels"));
  // Looked up outside the list because its absence is no failure: the pointer stays null, and must
  // be tested before a call.
  sdl->SetTextureScaleMode = reinterpret_cast<int (*)(SDL_Texture*, SDL_ScaleMode)>(
      SdlSymbol(handle, "SDL_SetTextureScaleMode"));
  return sdl;
}

}  // namespace host
