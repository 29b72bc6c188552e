// SPDX-License-Identifier: GPL-2.0-or-later
// The output stage's frame as RGB pixels, for PNG files and the window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/output_stage.h"

namespace host {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
  uint8_t* At(int x, int y) { return &rgb[(size_t(y) * width + x) * 3]; }
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// The frame's rows y0..y1-1 into `out` (sized to the frame when it is not).
void FrameToImage(const pc::Frame& frame, Image& out, int y0, int y1);
void FrameToImage(const pc::Frame& frame, Image& out);

// The screen as the monitor shows it now, at the mode's own size: 640x480
// (mode 12h), 320x200 (mode 13h), 720x400 for 80-column text (9x16 cells;
// 9x8 with the 8x8 font), 360x400 for 40 columns; the cursor and blinking
// text in their phase of the moment.
void RenderScreen(const pc::Machine& m, Image& out);

}  // namespace host
