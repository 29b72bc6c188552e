// SPDX-License-Identifier: GPL-2.0-or-later
// Puts the output stage's frames into the window, in one of two ways: on the
// GPU (a streaming texture at the mode's own size, the changed rows uploaded,
// one scaled copy per present) or on the CPU (the window's own surface, the
// changed rows converted, scaled and sent to the display).
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/output_stage.h"
#include "platform/window/painter.h"
#include "platform/window/sdl_library.h"

namespace host {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows `frame`; `changes` says what changed since the last call, `full`
  // that the window needs everything anew (exposed, resized, toggled).
  virtual void Present(const pc::Frame& frame, const pc::FrameChanges& changes, bool full) = 0;
  // "gpu" or "cpu".
  virtual const char* name() const = 0;
};

// The CPU way; works on every display.
std::unique_ptr<Presenter> MakeSurfacePresenter(const SdlLibrary& sdl, SDL_Window* window);
// The GPU way through an accelerated SDL renderer; nothing (and the reason)
// when SDL has none for the window.
std::unique_ptr<Presenter> MakeTexturePresenter(const SdlLibrary& sdl, SDL_Window* window,
                                                std::string& why);

}  // namespace host
