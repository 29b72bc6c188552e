// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture goes in the window, and how large the window is: every
// mode fills the same 4:3 picture with a border round it, as on a monitor.
#pragma once

#include <optional>

#include "platform/window/painter.h"

namespace host {

// The 4:3 picture (every mode is stretched to it) inside a drawable of w x h
// pixels, centred, with a border of at least 8 pixels per 640 all round: a
// whole multiple of 640x480 when one fits and falls short of the largest size
// that fits by no more than an eighth (every pixel of mode 12h the same size),
// else that largest size.
PictureRect PictureArea(int w, int h);
// The window's size in points at `scale`: the picture at scale x 640x480 and
// its border.
PictureRect WindowSize(int scale);
// The window's size in points when none is asked for, on a display whose
// usable area is usable_w x usable_h points, each point `pixels_per_point`
// pixels wide (more than 1 on a HiDPI display): the picture the largest whole
// multiple of 640x480 pixels that fits and is at most twice 640x480 points,
// when that is at least 640x480 points or falls short of the largest size that
// fits by no more than an eighth; otherwise that largest size.
PictureRect DefaultWindowSize(int usable_w, int usable_h, double pixels_per_point);
// The largest scale up to `scale` whose window fits a usable area of
// usable_w x usable_h points with room for a title bar; nothing when not even
// scale 1 does.
std::optional<int> ScaleThatFits(int scale, int usable_w, int usable_h);
// The smallest size the window may be given: the picture at 640x480 points,
// where the usable area has room for it; nothing on a smaller display.
std::optional<PictureRect> MinimumWindowSize(int usable_w, int usable_h);

}  // namespace host
