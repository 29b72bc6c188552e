// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437 bitmap fonts, converted from Debian's console-data at build time.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// 256 glyphs of 8 bytes, row 0 first, bit 7 the leftmost pixel.
extern const std::array<uint8_t, 256 * 8> kFont8x8;
// 256 glyphs of 16 bytes.
extern const std::array<uint8_t, 256 * 16> kFont8x16;

}  // namespace pc
