// SPDX-License-Identifier: GPL-2.0-or-later
// Paints the output stage's frames into 32-bit pixels on the CPU: the frame
// stretched to the 4:3 picture (AxisFilter for each axis), the border around
// it in the overscan colour, and only the picture rows that show frame rows
// to draw again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/host/row_colours.h"
#include "platform/pc/output_stage.h"
#include "platform/window/axis_filter.h"
#include "platform/window/row_cache.h"
#include "platform/window/row_scaler.h"

namespace host {

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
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
  // Paints `frame` stretched to `picture` on the canvas. With `full`, at the
  // first call, when `changes` says the geometry or the border changed, or
  // when the frame's size, the picture, the canvas or the format did,
  // everything is painted and one span covers the canvas; otherwise only the
  // picture rows made of frame rows to draw again (RowsToRedraw): of a row
  // whose pixels changed, the picture columns that show the changed ones;
  // of a row that shows a changed colour, all. The spans are whole canvas
  // rows.
  std::vector<RowSpan> Paint(const pc::Frame& frame, const pc::FrameChanges& changes,
                             const Canvas& canvas, const PictureRect& picture,
                             const PixelFormat32& format, bool full);

 private:
  // What a paint of everything sets up.
  struct Layout {
    int frame_w = 0, frame_h = 0;
    PictureRect picture;
    int canvas_w = 0, canvas_h = 0;
    PixelFormat32 format;
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  // A picture row to paint, with its columns [x0, x1).
  struct RowToPaint {
    int y, x0, x1;
  };
  void ListEveryRow(const PictureRect& picture);
  // The picture rows made of frame rows to draw again, each once.
  void ListChangedRows(const pc::Frame& frame, const pc::FrameChanges& changes);
  void PaintRow(const pc::Frame& frame, const Canvas& canvas, const PictureRect& picture,
                const RowToPaint& p);
  // Frame row y (one Alike returned) scaled: a canvas row painted from it in
  // this paint, else a scaled row of its own with at least columns [x0, x1).
  const uint32_t* Source(const pc::Frame& frame, const Canvas& canvas, int x, int y, int x0,
                         int x1);

  RowScaler scaler_;  // the columns
  AxisFilter rows_;
  RowCache cache_;
  RowColours colours_;  // per frame row, the DAC entries it shows
  Layout layout_;
  bool painted_ = false;
  std::vector<pc::RowChange> redraw_;
  // Per frame row: to draw again in this paint, at columns [from, to).
  std::vector<uint8_t> dirty_;
  std::vector<int> changed_from_, changed_to_;
  std::vector<RowToPaint> to_paint_;
};

}  // namespace host
