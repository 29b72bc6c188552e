// SPDX-License-Identifier: GPL-2.0-or-later
// Paints the output stage's frames into 32-bit pixels on the CPU: the frame
// stretched to the 4:3 picture, the border around it in the overscan colour,
// and only the rows that show changed frame rows. Scaling is sharp: by the
// largest whole factor, then a linear filter for the rest (so every frame
// pixel stays the same size), and an area filter when the picture is smaller
// than the frame (so text stays readable).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/host/row_colours.h"
#include "platform/pc/output_stage.h"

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

// How one axis of the picture samples the frame: for every picture pixel the
// frame pixels it is made of and their weights, out of 256.
class AxisFilter {
 public:
  struct Tap {
    int index;
    int weight;
    friend bool operator==(const Tap&, const Tap&) = default;
  };
  // `source` frame pixels onto `target` picture pixels: a whole factor k
  // (at least 1) and a linear filter between the k-fold pixels when enlarging;
  // each picture pixel the mean of the frame pixels it covers when shrinking.
  void Build(int source, int target);
  int source() const { return source_; }
  int target() const { return target_; }
  // The taps of picture pixel i, in ascending frame order.
  const Tap* begin(int i) const { return &taps_[start_[i]]; }
  const Tap* end(int i) const { return &taps_[start_[i + 1]]; }
  int count(int i) const { return start_[i + 1] - start_[i]; }
  // The picture pixels [first_showing(s), end_showing(s)) whose taps include
  // frame pixel s.
  int first_showing(int s) const { return first_showing_[size_t(s)]; }
  int end_showing(int s) const { return end_showing_[size_t(s)]; }
  // When every picture pixel is one frame pixel (a whole factor, no filter):
  // the frame pixel of each, else empty.
  const std::vector<int>& single() const { return single_; }
  // When picture pixel i is frame pixel i / k for a whole k: k, else 0.
  int factor() const { return factor_; }
  // When every picture pixel is made of one or two frame pixels: those two
  // (the same one twice for one) and the second one's weight, else empty.
  struct Pair {
    int first, second, weight;
  };
  const std::vector<Pair>& pairs() const { return pairs_; }

 private:
  void BuildTaps(int source, int target);

  int source_ = 0, target_ = 0, factor_ = 0;
  std::vector<int> start_;  // target_ + 1 offsets into taps_
  std::vector<Tap> taps_;
  std::vector<int> single_;
  std::vector<Pair> pairs_;
  std::vector<int> first_showing_, end_showing_;
};

class MonitorPainter {
 public:
  // Paints `frame` stretched to `picture` on the canvas. With `full`, at the
  // first call, or when the frame's size, the border, the picture, the canvas
  // or the format changed, everything is painted and one span covers the
  // canvas; otherwise only the picture rows made of frame rows that changed:
  // those in `changes` (when it says all and not colours only, those whose
  // pixels differ from the last painted), and in either case those that show
  // a colour whose DAC entry changed. Of a row whose pixels changed, only the
  // picture columns that show the changed ones; the spans are whole canvas
  // rows.
  std::vector<RowSpan> Paint(const pc::Frame& frame, const pc::FrameChanges& changes,
                             const Canvas& canvas, const PictureRect& picture,
                             const PixelFormat32& format, bool full);

 private:
  // A frame row scaled to the picture's width, in the canvas format.
  struct ScaledRow {
    int source = -1;
    int from = 0, to = 0;  // the picture columns scaled
    std::vector<uint32_t> pixels;
  };
  // At least picture columns [x0, x1) of it.
  const uint32_t* Scaled(const pc::Frame& frame, int y, int x0, int x1);
  bool IsScaled(int y) const;
  // Picture columns [x0, x1) of frame row y into out (picture column 0).
  void ScaleColumns(const pc::Frame& frame, int y, uint32_t* out, int x0, int x1);
  // The first row looked at in this Paint whose pixels equal row y's: rows
  // alike are scaled once and their canvas rows copied (a text screen has a
  // few dozen different scan lines, a palette step repaints all of them).
  int Alike(const pc::Frame& frame, int y);
  // Frame row y (one Alike returned) scaled: a canvas row painted from it in
  // this Paint, else a scaled row of its own with at least columns [x0, x1).
  const uint32_t* Source(const pc::Frame& frame, const Canvas& canvas, int x, int y, int x0,
                         int x1);
  // dirty_ for a Paint of less than everything.
  void MarkDirty(const pc::Frame& frame, const pc::FrameChanges& changes);

  AxisFilter columns_, rows_;
  PackedDac dac_{};
  std::array<uint64_t, 256> doubled_dac_{};  // each entry twice, for columns doubled
  PictureRect picture_;
  int canvas_w_ = 0, canvas_h_ = 0;
  PixelFormat32 format_;
  bool painted_ = false;
  std::vector<uint32_t> packed_;  // one frame row through the DAC
  // Columns made of one or two frame pixels: each one's pair through the DAC,
  // and the second one's weight for each byte of a pixel.
  std::vector<uint32_t> firsts_, seconds_;
  std::vector<uint16_t> column_weights_;
  ScaledRow scaled_[2];  // the last two frame rows scaled
  int next_slot_ = 0;
  std::vector<uint8_t> dirty_;  // per frame row: changed since the last Paint
  RowColours colours_;          // per frame row, the DAC entries it shows
  std::vector<pc::RowChange> redraw_;
  // Per dirty frame row, the columns [from, to) that changed.
  std::vector<int> changed_from_, changed_to_;
  // For this Paint: the picture rows to paint with their columns [x0, x1).
  struct RowToPaint {
    int y, x0, x1;
  };
  std::vector<RowToPaint> to_paint_;
  // Per frame row, for this Paint: its Alike (-1: not looked at yet) and the
  // canvas row showing it alone (-1: none yet).
  std::vector<int> alike_;
  std::vector<int> shown_at_;
  // Per frame row, the hash of its pixels while they stay as they are.
  std::vector<uint64_t> hash_;
  std::vector<uint8_t> hash_known_;
  std::vector<int> rows_by_hash_;  // open addressing: frame rows, -1 empty
  // Canvas rows painted as a blend of two frame rows, by (rows, weight).
  struct Blended {
    uint64_t key = ~uint64_t(0);
    int at = -1;
  };
  std::vector<Blended> blended_;
};

}  // namespace host
