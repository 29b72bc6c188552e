// SPDX-License-Identifier: GPL-2.0-or-later
// An X server of the tests' own (Xvfb) and what they ask of it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/spawn.h"

namespace testing_support {

// An Xvfb server on the first free display number with one screen of
// `screen` ("1024x768x24") and the further arguments `extra` ("-extension",
// "GLX"); display() is empty when it did not start. It does not reset when
// its last client goes (-noreset), so it keeps what a client set, such as
// setxkbmap's keyboard layout.
class Xvfb {
 public:
  explicit Xvfb(const std::string& binary, const std::string& screen = "1024x768x24",
                const std::vector<std::string>& extra = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// While it lives, this process shows its windows on `display`: DISPLAY is set,
// WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset. Restored at destruction.
class ScopedDisplay {
 public:
  explicit ScopedDisplay(const std::string& display);
  ~ScopedDisplay();
  ScopedDisplay(const ScopedDisplay&) = delete;
  ScopedDisplay& operator=(const ScopedDisplay&) = delete;

 private:
  struct Saved {
    std::string name;
    bool was_set = false;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// The names (WM_NAME) of the top-level windows on `display`, read through
// libX11; nothing when it cannot be loaded or the server reached.
std::vector<std::string> WindowNames(const std::string& display);

}  // namespace testing_support
