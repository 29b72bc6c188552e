// SPDX-License-Identifier: GPL-2.0-or-later
// The colours the VGA BIOS loads with a mode set.
#include "platform/pc/default_palettes.h"

#include <array>

#include "platform/pc/interrupts.h"

namespace pc {

namespace {

// Text modes and mode 12h: colours 0..15 on DAC entries 0..5, 20, 7, 56..63.
constexpr std::array<uint8_t, 16> kEgaPaletteRegisters = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

constexpr std::array<uint8_t, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                            28, 32, 36, 40, 45, 50, 56, 63};

// The 216 hues of mode 13h: three intensities, each in three saturations, each
// 24 hues round the colour circle from blue. Every run uses five levels.
constexpr uint8_t kHueLevels[3][3][5] = {
    {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
    {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
    {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
};
// Per hue step: which level (0..4) red, green and blue take.
constexpr uint8_t kHueSteps[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

}  // namespace

Rgb6 DefaultEgaDac(uint8_t i) {
  auto bit = [i](int b) { return (i >> b) & 1; };
  return Rgb6{uint8_t(42 * bit(2) + 21 * bit(5)), uint8_t(42 * bit(1) + 21 * bit(4)),
              uint8_t(42 * bit(0) + 21 * bit(3))};
}

Rgb6 DefaultMode13Dac(uint8_t i) {
  if (i < 16) return DefaultEgaDac(kEgaPaletteRegisters[i]);
  if (i < 32) return Rgb6{kGreys[i - 16], kGreys[i - 16], kGreys[i - 16]};
  if (i < 248) {
    const int n = i - 32;
    const uint8_t* levels = kHueLevels[n / 72][(n / 24) % 3];
    const uint8_t* step = kHueSteps[n % 24];
    return Rgb6{levels[step[0]], levels[step[1]], levels[step[2]]};
  }
  return Rgb6{};
}

void LoadDefaultPalette(Machine& m, uint8_t mode) {
  Vga& vga = m.vga;
  for (int i = 0; i < 16; ++i) {
    vga.SetPaletteRegister(i, mode == 0x13 ? uint8_t(i) : kEgaPaletteRegisters[size_t(i)]);
  }
  for (int i = 0; i < 256; ++i) {
    const uint8_t e = uint8_t(i);
    vga.SetDacEntry(e, mode == 0x13 ? DefaultMode13Dac(e) : i < 64 ? DefaultEgaDac(e) : Rgb6{});
  }
  vga.set_overscan(0);
}

}  // namespace pc
