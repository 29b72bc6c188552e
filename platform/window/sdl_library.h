// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2, loaded only when a window is opened: a headless run never maps it,
// nor the display and sound libraries that it depends on.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace host {

#define TU_SDL_FUNCTIONS(X)     \
  X(SetHint)                    \
  X(GetNumVideoDrivers)         \
  X(GetVideoDriver)             \
  X(Init)                       \
  X(Quit)                       \
  X(GetError)                   \
  X(GetDisplayUsableBounds)     \
  X(GetDesktopDisplayMode)      \
  X(CreateWindow)               \
  X(DestroyWindow)              \
  X(GetWindowFlags)             \
  X(SetWindowFullscreen)        \
  X(GetWindowTitle)             \
  X(GetWindowSize)              \
  X(SetWindowSize)              \
  X(SetWindowPosition)          \
  X(ShowWindow)                 \
  X(GetWindowSurface)           \
  X(UpdateWindowSurfaceRects)   \
  X(CreateRGBSurfaceWithFormat) \
  X(FreeSurface)                \
  X(LockSurface)                \
  X(UnlockSurface)              \
  X(UpperBlit)                  \
  X(StartTextInput)             \
  X(PeepEvents)                 \
  X(PumpEvents)                 \
  X(PollEvent)                  \
  X(WaitEventTimeout)           \
  X(SetWindowTitle)             \
  X(SetWindowMinimumSize)       \
  X(SetWindowBordered)          \
  X(GetWindowPosition)          \
  X(GetWindowDisplayIndex)      \
  X(GetDisplayBounds)           \
  X(RaiseWindow)                \
  X(GetCurrentVideoDriver)      \
  X(CreateRenderer)             \
  X(DestroyRenderer)            \
  X(GetRendererInfo)            \
  X(GetRendererOutputSize)      \
  X(RenderTargetSupported)      \
  X(SetRenderTarget)            \
  X(CreateTexture)              \
  X(DestroyTexture)             \
  X(UpdateTexture)              \
  X(SetRenderDrawColor)         \
  X(RenderClear)                \
  X(RenderCopy)                 \
  X(RenderPresent)

// The SDL functions the window uses, by their names without "SDL_".
struct SdlLibrary {
#define TU_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
  TU_SDL_FUNCTIONS(TU_SDL_MEMBER)
#undef TU_SDL_MEMBER
  // From SDL 2.26 on; nothing before (no window is larger in pixels there
  // than in points as far as the host can tell).
  void (*GetWindowSizeInPixels)(SDL_Window* window, int* w, int* h) = nullptr;
  // From SDL 2.0.12 on; before it, textures scale as SDL_HINT_RENDER_SCALE_QUALITY
  // said when they were made.
  int (*SetTextureScaleMode)(SDL_Texture* texture, SDL_ScaleMode mode) = nullptr;

  // The library itself, for what is looked up elsewhere (SDL_syswm.h).
  void* handle = nullptr;

  // Nothing, and the reason, when the library or one of its functions is
  // missing. The library stays loaded to the end of the process: the
  // libraries it brought in may have registered exit handlers.
  static std::unique_ptr<SdlLibrary> Load(std::string& error);
};

}  // namespace host
