// SPDX-License-Identifier: GPL-2.0-or-later
// OutTextXY: glyphs of the video ROM's 8x8 font, only set pixels drawn.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/fonts.h"
#include "tests/graphics/open_kit.h"

namespace graphics_test {
namespace {

TEST_F(OpenKit, TextOverABarKeepsTheBarColourBetweenStrokes) {
  kit.SetFillStyle(gfx::kSolidFill, 6);
  kit.Bar(0, 0, 639, 479);
  kit.SetColor(1);
  kit.OutTextXY(622, 470, "qx");
  int set = 0, clear = 0;
  for (int i = 0; i < 2; ++i) {
    const uint8_t code = uint8_t("qx"[i]);
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = pc::kFont8x8[code * 8 + row];
      for (int col = 0; col < 8; ++col) {
        const bool on = bits & (0x80 >> col);
        (on ? set : clear)++;
        EXPECT_EQ(pc.Pixel(622 + 8 * i + col, 470 + row), on ? 1 : 6)
            << "char " << i << " row " << row << " col " << col;
      }
    }
  }
  EXPECT_GT(set, 0);
  EXPECT_GT(clear, 0);
  // Nothing outside the two cells.
  EXPECT_EQ(PixelsOfColour(1).size(), size_t(set));
  EXPECT_EQ(pc.Pixel(621, 470), 6);
  EXPECT_EQ(pc.Pixel(638, 470), 6);
  EXPECT_EQ(pc.Pixel(622, 478), 6);
}

TEST_F(OpenKit, FullBlockAndBlankCellsByHand) {
  kit.SetFillStyle(gfx::kSolidFill, 2);
  kit.Bar(0, 0, 639, 479);
  kit.SetColor(14);
  // Code page 437: DBh is the full block, 20h the blank.
  kit.OutTextXY(100, 50, "\xDB\x20\xDB");
  for (int y = 50; y < 58; ++y)
    for (int x = 100; x < 124; ++x) {
      const bool blank_cell = x >= 108 && x < 116;
      EXPECT_EQ(pc.Pixel(x, y), blank_cell ? 2 : 14) << x << "," << y;
    }
  EXPECT_EQ(PixelsOfColour(14).size(), 128u);
}

TEST_F(OpenKit, TextReadsTheFontFromPcMemory) {
  // The kit reads the glyphs where the video ROM keeps them, not from its own
  // copy: a glyph patched in memory shows. (ROM writes are ignored, so the
  // patch goes through the raw address space as the ROM loader's does.)
  auto raw = pc.machine.memory.Raw();
  const uint32_t glyph_a = pc::kRomFont8x8.Linear() + 'A' * 8;
  for (int row = 0; row < 8; ++row) raw[glyph_a + row] = row == 3 ? 0x81 : 0x00;
  kit.SetColor(7);
  kit.OutTextXY(0, 0, "A");
  EXPECT_EQ(PixelsOfColour(7), (std::set<std::pair<int, int>>{{0, 3}, {7, 3}}));
}

TEST_F(OpenKit, TextIsClippedAtTheScreenEdge) {
  kit.SetColor(9);
  kit.OutTextXY(636, 476, "\xDB");
  EXPECT_EQ(PixelsOfColour(9).size(), 4u * 4u);
  EXPECT_EQ(pc.Pixel(639, 479), 9);
}

}  // namespace
}  // namespace graphics_test
