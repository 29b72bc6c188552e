// SPDX-License-Identifier: GPL-2.0-or-later
// What the window needs of X11 itself, beyond SDL: whether a window manager
// runs, whether the server can render on a GPU for us, and a clear end when
// the connection to the server is lost. Nothing of this on other systems.
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "platform/host/sdl_library.h"

namespace host {

struct X11Facts {
  bool on_x11 = false;
  bool window_manager = false;    // _NET_SUPPORTING_WM_CHECK on the root window
  bool direct_rendering = false;  // the server offers DRI3 or DRI2: a GPU at hand
  bool remote = false;            // DISPLAY names another host
};

// What is known of the X11 session of `window` (all false elsewhere).
X11Facts X11FactsOf(const SdlLibrary& sdl, SDL_Window* window);

// From now on, when the connection to the X server of `window` is lost the
// process ends with one line on stderr ("PROGRAM: lost the connection to the
// X server on display :N") and exit code 255, as when the window is closed.
void EndOnLostConnection(const SdlLibrary& sdl, SDL_Window* window);

}  // namespace host
