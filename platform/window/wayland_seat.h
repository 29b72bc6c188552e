// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a Wayland compositor has a keyboard for the window, asked before
// SDL starts: SDL 2.26 crashes in SDL_Init on a compositor without a seat (a
// headless one). libwayland-client is loaded at run time for this, as SDL
// loads it; nothing of it is needed to build.
#pragma once

#include <string>

namespace host {

enum class WaylandKeyboard {
  kUnknown,     // libwayland-client is not there, or the socket takes no connection
  kNoAnswer,    // the compositor did not answer in time
  kNoSeat,      // no wl_seat global
  kNoKeyboard,  // seats, none of them with a keyboard
  kKeyboard,
};

// Asks the compositor at `socket` (an absolute path) for its seats and their
// capabilities, waiting at most `timeout_ms` for each answer.
WaylandKeyboard ProbeWaylandKeyboard(const std::string& socket, int timeout_ms);

// Why a window cannot be on a compositor with `keyboard`, as a phrase ("has
// no keyboard (no seat)"); empty for kKeyboard and kUnknown (SDL finds out
// for itself).
std::string WaylandUnusable(WaylandKeyboard keyboard);

}  // namespace host
