// SPDX-License-Identifier: GPL-2.0-or-later
// What the window needs of the display system beyond SDL: which of SDL's
// video drivers to take and why none answered; on X11 also whether a window
// manager runs, whether the server can render on a GPU for us, and a clear
// end when the connection to the server is lost. window_x11.cpp has it for
// Linux (X11, Wayland, the console), window_windows.cpp for Windows, where
// SDL's own driver is the one and none of the X11 facts holds.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include "platform/window/sdl_library.h"

namespace host {

// Tells SDL which video drivers to try (SDL_VIDEODRIVER, when set, stands,
// less a display that cannot be used) and what else the display system wants
// of it before it starts; false, with the reason, when there is no display to
// try. `note` keeps, for NoDisplay, why a display was left out.
bool ChooseVideoDrivers(const SdlLibrary& sdl, std::string& note, std::string& error);

// Why SDL could not start its video (`sdl_error` its own words): the display
// that did not answer, by name, and what stood in the way of reaching it.
std::string NoDisplay(const std::string& sdl_error, const std::string& note);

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

// While it lives, X errors of the connection of `window` are caught instead
// of ending the process (Xlib's default handler prints "X Error of failed
// request" and exits): around SDL's OpenGL set-up, which on a server that
// cannot give this process a context (indirect GLX, no driver) fails in
// requests that SDL does not guard. Does nothing on other systems.
class X11ErrorTrap {
 public:
  X11ErrorTrap(const SdlLibrary& sdl, SDL_Window* window);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
  // Waits until the server has answered every request sent so far; the
  // first error among them in words ("BadValue (integer parameter out of
  // range for operation) in X_GLXCreateContext", or "in request 150.3" for
  // one that is not of GLX), or empty when there was none.
  std::string Error();

 private:
  void* display_ = nullptr;
  void* previous_ = nullptr;  // the handler before
};

// Whether the X connection of a window has anything for SDL to read, known
// from the waits on its socket instead of the many reads of an SDL event
// pump: most looks find nothing, and those reads were most of what an idle
// window cost. Not attached (other systems): always "maybe".
class X11EventProbe {
 public:
  void Attach(const SdlLibrary& sdl, SDL_Window* window);
  bool attached() const { return display_ != nullptr; }
  // True when events are queued or the last Wait found the connection
  // readable (which it then forgets: the pump that follows reads it). No
  // read of the socket.
  bool TakePending();
  // Waits up to `nanos` for the connection to have something to read; true
  // when it has (at once when events are queued already) or a signal came,
  // false when the time ran out.
  bool Wait(int64_t nanos);

 private:
  void* display_ = nullptr;
  int fd_ = -1;
  int (*events_queued_)(void*, int) = nullptr;
  bool readable_ = false;
};

}  // namespace host
