// SPDX-License-Identifier: GPL-2.0-or-later
// OutTextXY: text in the video ROM's 8x8 font, only the set pixels drawn.
#include "platform/graphics/graphics_kit.h"

namespace gfx {

void GraphicsKit::OutTextXY(int16_t x, int16_t y, std::string_view text) {
  if (!Drawable()) return;
  const uint8_t c = uint8_t(colour_);
  int left = x;
  for (const char ch : text) {
    const uint16_t glyph = uint16_t(pc::kRomFont8x8.offset + uint8_t(ch) * 8);
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = m_.memory.Read8({pc::kRomFont8x8.segment, uint16_t(glyph + row)});
      for (int col = 0; col < 8; ++col)
        if (bits & (0x80 >> col)) Plot(left + col, y + row, c);
    }
    left += 8;
  }
}

}  // namespace gfx
