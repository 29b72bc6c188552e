// Paints rendered screens into the window's 32-bit pixels: nearest-neighbour
// scaling to the 4:3 picture, the border around it in the overscan colour, and
// only the rows that changed since the last frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/render.h"

namespace host {

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// Where the channels go in a 32-bit pixel; `fixed` is or-ed in (alpha).
struct PixelFormat32 {
  int red_shift = 16, green_shift = 8, blue_shift = 0;
  uint32_t fixed = 0;
  friend bool operator==(const PixelFormat32&, const PixelFormat32&) = default;
};

struct Canvas {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;  // pixels from one row to the next
};

// A band of canvas rows that was painted.
struct RowSpan {
  int y = 0, h = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

class MonitorPainter {
 public:
  // Paints `screen` stretched to `picture` on the canvas. With `full`, or when
  // anything but the screen's pixels changed (size, border, picture, canvas,
  // format), everything is painted and one span covers the canvas; otherwise
  // only the rows showing changed screen rows are.
  std::vector<RowSpan> Paint(const Image& screen, const uint8_t border[3], const Canvas& canvas,
                             const PictureRect& picture, const PixelFormat32& format, bool full);

 private:
  Image last_;
  uint32_t last_border_ = 0;
  PictureRect last_picture_;
  int last_canvas_w_ = 0, last_canvas_h_ = 0;
  PixelFormat32 last_format_;
  bool painted_ = false;
  std::vector<int> x_map_;     // source column of every picture column
  std::vector<uint32_t> row_;  // one source row in the canvas format
};

}  // namespace host
