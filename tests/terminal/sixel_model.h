// SPDX-License-Identifier: GPL-2.0-or-later
// What a sixel terminal makes of sixel output: each image decoded by
// libsixel and painted at the cursor, with the checks a real terminal's
// limits call for (the last row, the right edge, the palette).
#pragma once

#include <sixel.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/pc/output_stage.h"
#include "platform/terminal/probe.h"

namespace terminal_test {

// A terminal's pixels as sixel images paint them.
struct SixelScreen {
  int columns = 0, rows = 0;
  term::PixelSize cell;
  std::vector<pc::Rgb8> pixels;
  std::vector<bool> painted;
  // Cell position counted from 0. Feed sets it and Paint only reads it, so two images with no
  // cursor move between them land on the same spot.
  int cursor_row = 0, cursor_column = 0;
  int images = 0;
  std::string error;

  SixelScreen(int c, int r, term::PixelSize cell_size) : columns(c), rows(r), cell(cell_size) {
    // Unpainted pixels keep this fill; `painted` tells them apart, since an image may paint the
    // same colour.
    pixels.assign(size_t(c * cell.width) * r * cell.height, pc::Rgb8{1, 2, 3});
    painted.assign(pixels.size(), false);
  }
  int Width() const { return columns * cell.width; }
  // Keeps the first error, so a later check cannot hide the cause.
  void Fail(const std::string& what) {
    if (error.empty()) error = what;
  }

  // One image at the cursor.
  void Paint(const std::string& dcs) {
    ++images;
    // Its size (raster attributes) and the registers it defines.
    const size_t raster = dcs.find('"');
    int w = 0, h = 0;
    // `"1;1;128;96` gives w = 128 and h = 96; a pixel aspect other than 1;1 fails.
    if (raster == std::string::npos ||
        std::sscanf(dcs.c_str() + raster, "\"1;1;%d;%d", &w, &h) != 2)
      return Fail("no raster attributes");
    std::set<int> defined;
    // Only a definition yields both numbers: `#3;2;50;0;0` defines register 3, while a bare `#3`,
    // which selects it for drawing, yields one and is skipped.
    for (size_t at = dcs.find('#'); at != std::string::npos; at = dcs.find('#', at + 1)) {
      int reg = 0, model = 0;
      if (std::sscanf(dcs.c_str() + at, "#%d;%d", &reg, &model) == 2) {
        if (defined.count(reg)) Fail("a register defined twice");
        defined.insert(reg);
      }
    }
    unsigned char *px = nullptr, *palette = nullptr;
    int dw = 0, dh = 0, colours = 0;
    std::string copy = dcs;
    if (sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()), int(copy.size()), &px, &dw,
                         &dh, &palette, &colours, nullptr) != SIXEL_OK)
      return Fail("libsixel could not decode it");
    const int x0 = cursor_column * cell.width, y0 = cursor_row * cell.height;
    if (dw < w || dh < h) Fail("smaller than its raster attributes");
    // With 8 rows of 16 pixels the limit is 112: an image 16 high may start at cell row 6 (96 +
    // 16) but not at row 7.
    if (y0 + h > (rows - 1) * cell.height) Fail("reaches the last row");
    if (x0 + w > Width()) Fail("beyond the right edge");
    std::set<int> used;
    // An error from the checks above, or from an earlier image, leaves this image unpainted.
    for (int y = 0; y < h && error.empty(); ++y) {
      for (int x = 0; x < w; ++x) {
        // Decoded rows are dw apart, which may be more than the w that is shown.
        const int index = px[size_t(y) * dw + x];
        if (!defined.count(index)) {
          Fail("a pixel of no colour");
          break;
        }
        used.insert(index);
        const size_t at = size_t(y0 + y) * Width() + x0 + x;
        pixels[at] = {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
        painted[at] = true;
      }
    }
    if (used != defined) Fail("the palette holds colours the image does not show");
    // No allocator was passed, so libsixel took both buffers from malloc and they are freed here.
    free(px);
    free(palette);
  }

  void Feed(const std::string& b) {
    size_t i = 0;
    while (i < b.size()) {
      if (b.compare(i, 2, "\x1b[") == 0) {
        const size_t end = b.find('H', i);
        if (std::sscanf(b.c_str() + i, "\x1b[%d;%dH", &cursor_row, &cursor_column) != 2)
          return Fail("not a cursor position");
        // The sequence counts from 1, the fields from 0: `ESC[1;1H` is cell 0, 0.
        --cursor_row;
        --cursor_column;
        i = end + 1;
      } else if (b.compare(i, 2, "\x1bP") == 0) {
        const size_t end = b.find("\x1b\\", i);
        if (end == std::string::npos) return Fail("unfinished image");
        Paint(b.substr(i, end + 2 - i));
        i = end + 2;
      } else {
        return Fail("unexpected byte");
      }
    }
  }
};

}  // namespace terminal_test
