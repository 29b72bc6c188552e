// SPDX-License-Identifier: GPL-2.0-or-later
// Frame rows scaled to the picture's width in 32-bit pixels, through the
// packed DAC and the column filter, and the pixel arithmetic of scaling.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/pc/output_stage.h"
#include "platform/window/axis_filter.h"

namespace host {

// The weighted sum of several pixels whose weights add up to 256.
template <typename Get>
uint32_t Mix(const AxisFilter::Tap* first, const AxisFilter::Tap* last, Get get) {
  uint32_t even = 0, odd = 0;
  for (const AxisFilter::Tap* t = first; t != last; ++t) {
    const uint32_t p = get(t->index);
    even += (p & 0x00FF00FF) * uint32_t(t->weight);
    odd += (p >> 8 & 0x00FF00FF) * uint32_t(t->weight);
  }
  return (even >> 8 & 0x00FF00FF) | (odd & 0xFF00FF00);
}

// a * (256 - w) + b * w over a row of n pixels, byte by byte (w from 0 to
// 256).
void BlendRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int w, int n);

class RowScaler {
 public:
  // The column filter from `frame_width` frame columns onto `picture_width`
  // picture columns (kept when it is that already).
  void Build(int frame_width, int picture_width);
  const AxisFilter& columns() const { return columns_; }
  // The colours of the frames to come, in the canvas's format.
  void SetDac(const PackedDac& dac);
  const PackedDac& dac() const { return dac_; }
  // Picture columns [x0, x1) of frame row y into out (picture column 0 at
  // out): whole factors as copies, one or two frame pixels a column as one
  // blend over the row, else every tap.
  void Scale(const pc::Frame& frame, int y, uint32_t* out, int x0, int x1);

 private:
  AxisFilter columns_;
  PackedDac dac_{};
  std::array<uint64_t, 256> doubled_dac_{};  // each entry twice, for columns doubled
  std::vector<uint32_t> packed_;             // one frame row through the DAC
  // Columns made of one or two frame pixels: each one's pair through the DAC,
  // and the second one's weight for each byte of a pixel.
  std::vector<uint32_t> firsts_, seconds_;
  std::vector<uint16_t> column_weights_;
};

}  // namespace host
