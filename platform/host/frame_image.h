// SPDX-License-Identifier: GPL-2.0-or-later
// The output stage's frame as packed 32-bit pixels: the one conversion from
// DAC indices to colours that every host uses (PNG files, the window's
// painter and texture, the browser's canvas).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/output_stage.h"

namespace host {

// Where the channels go in a 32-bit pixel (byte-aligned); `fixed` is or-ed in
// (alpha).
struct PixelFormat32 {
  int red_shift = 16, green_shift = 8, blue_shift = 0;
  uint32_t fixed = 0;
  friend bool operator==(const PixelFormat32&, const PixelFormat32&) = default;
};

// Red, green, blue and FFh in memory, byte by byte: a canvas's RGBA and the
// rows of a PNG file (with a filler byte).
inline constexpr PixelFormat32 kRgbaBytes = std::endian::native == std::endian::little
                                                ? PixelFormat32{0, 8, 16, 0xFF000000u}
                                                : PixelFormat32{24, 16, 8, 0x000000FFu};

// A pixel packed in `format` from 8-bit channels.
uint32_t PackPixel(const PixelFormat32& format, pc::Rgb8 c);

// Every DAC entry of a frame packed, for turning its indices into pixels.
using PackedDac = std::array<uint32_t, 256>;
void PackDac(const pc::Frame& frame, const PixelFormat32& format, PackedDac& out);

// Frame rows [y0, y1), columns [x0, x1), through `dac`: the pixel at (x, y)
// goes to out[(y - y0) * pitch + (x - x0)].
void PackRows(const pc::Frame& frame, const PackedDac& dac, int y0, int y1, int x0, int x1,
              uint32_t* out, size_t pitch);

// A picture in kRgbaBytes, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  void Resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(size_t(w) * size_t(h), PackPixel(kRgbaBytes, {}));
  }
  void Set(int x, int y, pc::Rgb8 c) {
    pixels[size_t(y) * size_t(width) + size_t(x)] = PackPixel(kRgbaBytes, c);
  }
};

void FrameToImage(const pc::Frame& frame, Image& out);

// The screen as the monitor shows it now, at the mode's own size: 640x480
// (mode 12h), 320x200 (mode 13h), 720x400 for 80-column text (9x16 cells;
// 9x8 with the 8x8 font), 360x400 for 40 columns; the cursor and blinking
// text in their phase of the moment.
void RenderScreen(const pc::Machine& m, Image& out);

}  // namespace host
