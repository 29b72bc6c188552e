// SPDX-License-Identifier: GPL-2.0-or-later
// The display system on Windows: SDL's own video driver, which is always
// there, aware of the display's scale; none of X11's facts, no connection to
// look at before a pump.
#include "platform/window/window_system.h"

namespace host {

bool ChooseVideoDrivers(const SdlLibrary& sdl, std::string&, std::string&) {
  // Sizes in points and the window's own pixels, as on other HiDPI systems:
  // Windows then leaves the picture sharp instead of stretching the window.
  sdl.SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  sdl.SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
  return true;
}

std::string NoDisplay(const std::string& sdl_error, const std::string&) {
  return "Windows' video did not start: " + sdl_error;
}

X11Facts X11FactsOf(const SdlLibrary&, SDL_Window*) {
  return {};
}

void EndOnLostConnection(const SdlLibrary&, SDL_Window*) {}

X11ErrorTrap::X11ErrorTrap(const SdlLibrary&, SDL_Window*) {}

X11ErrorTrap::~X11ErrorTrap() = default;

std::string X11ErrorTrap::Error() {
  return "";
}

void X11EventProbe::Attach(const SdlLibrary&, SDL_Window*) {}

bool X11EventProbe::TakePending() {
  return true;
}

bool X11EventProbe::Wait(int64_t) {
  return true;
}

}  // namespace host
