// SPDX-License-Identifier: GPL-2.0-or-later
// The display system on Windows: SDL's own video driver, which is always
// there; none of X11's facts, no connection to look at before a pump.
#include "platform/window/window_system.h"

namespace host {

bool ChooseVideoDrivers(const SdlLibrary&, std::string&) {
  return true;
}

std::string NoDisplay(const SdlLibrary& sdl) {
  return std::string("Windows' video did not start: ") + sdl.GetError();
}

X11Facts X11FactsOf(const SdlLibrary&, SDL_Window*) {
  return {};
}

void EndOnLostConnection(const SdlLibrary&, SDL_Window*) {}

void X11EventProbe::Attach(const SdlLibrary&, SDL_Window*) {}

bool X11EventProbe::TakePending() {
  return true;
}

bool X11EventProbe::Wait(int64_t) {
  return true;
}

}  // namespace host
