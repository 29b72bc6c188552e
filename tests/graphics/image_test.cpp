// SPDX-License-Identifier: GPL-2.0-or-later
// ImageSize, GetImage and PutImage with blocks in PC memory.
#include <gtest/gtest.h>

#include <vector>

#include "tests/graphics/open_kit.h"

namespace graphics_test {
namespace {

TEST_F(OpenKit, ImageSizeIsTheBlockLayoutOrZeroBeyondOneSegment) {
  struct Case {
    int16_t x1, y1, x2, y2;
    // Sixteen bits hold at most 65535, so 0 marks a block that does not fit. A width of 33 rounds
    // up to 17 bytes a row, hence 4 + 24 * 17 = 412.
    uint16_t bytes;  // 4 header bytes + rows x ceil(width / 2)
  };
  const std::vector<Case> cases{
      {70, 45, 102, 68, 4 + 24 * 17},  // a figure picture, 33 x 24
      {102, 68, 70, 45, 4 + 24 * 17},  // corners in the other order
      {5, 5, 5, 5, 4 + 1 * 1},
      {0, 0, 1, 0, 4 + 1 * 1},
      {0, 0, 639, 199, 4 + 200 * 320},  // 64004: still fits
      {0, 0, 639, 204, 0},              // 65604 would not
      {0, 0, 513, 253, 4 + 254 * 257},  // 65282
      {0, 0, 515, 253, 0},              // 4 + 254 * 258 = 65536: one byte too many
      {0, 0, 639, 479, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit.ImageSize(c.x1, c.y1, c.x2, c.y2), c.bytes)
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

// A 33 x 24 rectangle at (70, 45) in which no two neighbours share a colour.
void PaintPattern(gfx::GraphicsKit& kit) {
  // A step to the right adds 3 and a step down adds 1, both modulo 16, so a copy shifted by one
  // row or column no longer matches. The pattern also contains colour 0, for example at x = 5, y =
  // 1.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 33; ++x) kit.PutPixel(int16_t(70 + x), int16_t(45 + y), (x * 3 + y) % 16);
}

TEST_F(OpenKit, GetImageThenPutImageReproducesTheBlockElsewhere) {
  kit.SetFillStyle(gfx::kSolidFill, 6);
  kit.Bar(0, 0, 639, 479);
  PaintPattern(kit);
  const uint16_t size = kit.ImageSize(70, 45, 102, 68);
  // GetImage is handed only the block's address, not its size, so the block must be allocated with
  // what ImageSize returns for the same corners.
  const pc::FarPtr block = pc.machine.heap.Allocate(size);
  kit.GetImage(70, 45, 102, 68, block);
  // The block header: width - 1 and height - 1.
  EXPECT_EQ(pc.machine.memory.Read16(block), 32);
  EXPECT_EQ(pc.machine.memory.Read16({block.segment, uint16_t(block.offset + 2)}), 23);

  kit.PutImage(300, 200, block, gfx::kCopyPut);
  // The assertion stops at the first wrong pixel; a broken copy would otherwise print up to 33 *
  // 24 = 792 failures.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 33; ++x)
      ASSERT_EQ(pc.Pixel(300 + x, 200 + y), (x * 3 + y) % 16) << x << "," << y;
  // Around the copy the background stays.
  for (int x = 299; x <= 333; ++x) {
    // The copy covers x = 300..332 and y = 200..223, so rows 199 and 224 are the first ones
    // outside it.
    EXPECT_EQ(pc.Pixel(x, 199), 6);
    EXPECT_EQ(pc.Pixel(x, 224), 6);
  }
  for (int y = 200; y < 224; ++y) {
    EXPECT_EQ(pc.Pixel(299, y), 6);
    // With an odd width the last byte of each row has half a byte to spare; it must not show up as
    // a 34th column.
    EXPECT_EQ(pc.Pixel(333, y), 6);
  }
}

TEST_F(OpenKit, CopyModeReplacesEveryPixelOfTheBlock) {
  kit.SetFillStyle(gfx::kSolidFill, 6);
  kit.Bar(0, 0, 639, 479);
  const pc::FarPtr block = pc.machine.heap.Allocate(kit.ImageSize(0, 0, 2, 1));
  kit.GetImage(0, 0, 2, 1, block);  // all background
  kit.SetFillStyle(gfx::kSolidFill, 11);
  kit.Bar(50, 50, 52, 51);
  // PutImage gets only the top left corner and takes the extent from the block's header. All six
  // pixels of colour 11 must go, although the block holds nothing but background.
  kit.PutImage(50, 50, block, gfx::kCopyPut);
  EXPECT_TRUE(PixelsOfColour(11).empty());
}

TEST_F(OpenKit, XorPutTwiceRestoresTheScreen) {
  kit.SetFillStyle(gfx::kSolidFill, 6);
  kit.Bar(0, 0, 639, 479);
  PaintPattern(kit);
  const pc::FarPtr block = pc.machine.heap.Allocate(kit.ImageSize(70, 45, 102, 68));
  kit.GetImage(70, 45, 102, 68, block);
  kit.PutImage(400, 300, block, gfx::kXorPut);
  // 6 xor (x*3+y)%16 at the first few pixels: 6^0 = 6, 6^3 = 5, 6^6 = 0.
  EXPECT_EQ(pc.Pixel(400, 300), 6);
  EXPECT_EQ(pc.Pixel(401, 300), 5);
  EXPECT_EQ(pc.Pixel(402, 300), 0);
  // The second put cancels the first, since a xor b xor b = a: at (401, 300) the screen holds 5,
  // and 5 xor 3 gives 6 again.
  kit.PutImage(400, 300, block, gfx::kXorPut);
  for (int y = 300; y < 324; ++y)
    for (int x = 400; x < 433; ++x) ASSERT_EQ(pc.Pixel(x, y), 6);
}

TEST_F(OpenKit, PutImageIsClippedAtTheScreenEdge) {
  kit.SetFillStyle(gfx::kSolidFill, 13);
  kit.Bar(0, 0, 9, 9);
  const pc::FarPtr block = pc.machine.heap.Allocate(kit.ImageSize(0, 0, 9, 9));
  kit.GetImage(0, 0, 9, 9, block);
  kit.PutImage(635, 476, block, gfx::kCopyPut);
  // The 10 x 10 block at (635, 476) has only columns 635..639 and rows 476..479 on the screen, 5 x
  // 4 = 20 pixels, in addition to the 100 of the source square.
  EXPECT_EQ(PixelsOfColour(13).size(), 100u + 5u * 4u);
  EXPECT_EQ(pc.Pixel(639, 479), 13);
  EXPECT_EQ(pc.Pixel(634, 479), 0);
}

TEST_F(OpenKit, PutImageWithAnUnknownOperationDrawsNothing) {
  kit.SetFillStyle(gfx::kSolidFill, 13);
  kit.Bar(0, 0, 3, 3);
  const pc::FarPtr block = pc.machine.heap.Allocate(kit.ImageSize(0, 0, 3, 3));
  kit.GetImage(0, 0, 3, 3, block);
  // The block itself is valid, so the operation number is the only cause of the error. The 16
  // pixels counted below are the source square alone.
  kit.PutImage(100, 100, block, 5);
  EXPECT_EQ(kit.GraphResult(), gfx::grError);
  EXPECT_EQ(PixelsOfColour(13).size(), 16u);
}

}  // namespace
}  // namespace graphics_test
