// Turns the machine's video state into RGB pixels, as the monitor shows them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"

namespace host {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
  uint8_t* At(int x, int y) { return &rgb[(size_t(y) * width + x) * 3]; }
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// The screen at the mode's own size: 640x480 (mode 12h), 320x200 (mode 13h),
// 720x400 for 80-column text (9x16 cells; 9x8 with the 8x8 font), 360x400 for
// 40 columns.
void RenderScreen(const pc::Machine& m, Image& out);
// The border (overscan) colour as RGB.
void BorderColour(const pc::Machine& m, uint8_t rgb[3]);
// Draws the text cursor into a rendered text screen, as an underline in the
// foreground colour of its cell; nothing in graphics modes or when the cursor
// is switched off (cursor start line bit 5). Only the window shows it.
void DrawTextCursor(const pc::Machine& m, Image& screen);

}  // namespace host
