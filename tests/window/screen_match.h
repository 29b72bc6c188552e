// SPDX-License-Identifier: GPL-2.0-or-later
// What a window on the X server should show of a frame: the frame of the
// mode's own size (a headless screenshot) stretched to the 4:3 picture inside
// the window, with the border colour all round.
#pragma once

#include <string>
#include <vector>

#include "tests/support/png_file.h"

namespace window_test {

using testing_support::Picture;
using testing_support::Rgb;

enum class Scaling {
  // Every window pixel is exactly the frame pixel under its centre (whole
  // scales, where sharp scaling and nearest neighbour agree).
  kExact,
  // Any filter: every window pixel lies between the lowest and highest value
  // of each channel among the frame pixels around its centre, and is exactly
  // their colour where they are all alike; the picture's mean colour is the
  // frame's within a few percent.
  kFiltered,
};

// Empty when `window` (the whole window's pixels) shows `frame`; otherwise
// what differs, for the test's message.
std::string Mismatch(const Picture& window, const Picture& frame, Rgb border, Scaling scaling);

// The first of `frames` that `window` shows, or -1; `why` gets the mismatch
// against the closest candidate otherwise.
int FindShown(const Picture& window, const std::vector<Picture>& frames, Rgb border,
              Scaling scaling, std::string* why = nullptr);

}  // namespace window_test
