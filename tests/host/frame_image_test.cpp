// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/frame_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using host::PackedDac;
using host::PixelFormat32;

// A 4x3 frame whose pixel (x, y) is DAC entry 16 * y + x, entry i being
// (i, 2i, 3i).
pc::Frame Ramp() {
  // Entry i holds (i, 2i, 3i), so swapped channels show up. The pixels use entries up to 16 * 2 +
  // 3 = 35, whose blue is 105; the casts wrap values only from entry 86 on, which no pixel uses.
  pc::Frame f;
  f.width = 4;
  f.height = 3;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) f.pixels.push_back(uint8_t(16 * y + x));
  for (int i = 0; i < 256; ++i) f.dac[size_t(i)] = {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)};
  return f;
}

TEST(FrameImage, PackRowsConvertsABandOfColumnsInTheGivenOrder) {
  struct Case {
    PixelFormat32 format;
    uint32_t (*expected)(int i);
  };
  // The first format puts red at bit 16 and sets the top byte through the mask; the second puts
  // red lowest and leaves the top byte 0.
  const Case cases[] = {
      {{16, 8, 0, 0xFF000000},
       [](int i) {
         return 0xFF000000u | uint32_t(i) << 16 | uint32_t(2 * i) << 8 | uint32_t(3 * i);
       }},
      {{0, 8, 16, 0},
       [](int i) { return uint32_t(i) | uint32_t(2 * i) << 8 | uint32_t(3 * i) << 16; }},
  };
  const pc::Frame f = Ramp();
  for (const Case& c : cases) {
    PackedDac dac;
    host::PackDac(f, c.format, dac);
    // Rows 1..2, columns 1..2, into rows 5 pixels apart; the rest untouched.
    std::vector<uint32_t> out(10, 0xDEADBEEF);
    // Both ranges exclude their end. The band's first pixel, entry 16 * 1 + 1 = 17, lands at
    // out[0], not at its column in the frame; the next row starts at out[5] with entry 33.
    host::PackRows(f, dac, 1, 3, 1, 3, out.data(), 5);
    const std::vector<uint32_t> want = {c.expected(17), c.expected(18), 0xDEADBEEF,     0xDEADBEEF,
                                        0xDEADBEEF,     c.expected(33), c.expected(34), 0xDEADBEEF,
                                        0xDEADBEEF,     0xDEADBEEF};
    EXPECT_EQ(out, want);
  }
}

TEST(FrameImage, ImageBytesAreRedGreenBlueThenFF) {
  host::Image image;
  host::FrameToImage(Ramp(), image);
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 3);
  uint8_t bytes[4];
  // Copying the bytes out checks their order in memory, whatever the byte order of the machine.
  std::memcpy(bytes, &image.pixels[size_t(2) * 4 + 3], 4);  // entry 35
  EXPECT_EQ(bytes[0], 35);
  EXPECT_EQ(bytes[1], 70);
  EXPECT_EQ(bytes[2], 105);
  EXPECT_EQ(bytes[3], 0xFF);
}

}  // namespace
