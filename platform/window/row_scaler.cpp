// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/row_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// BlendRow with a weight per pixel: weights[4x .. 4x+3] is pixel x's weight,
// repeated for each byte. A loop the compiler turns into vector code, as
// BlendRow's.
void BlendRowWeighted(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint16_t* weights,
                      int n) {
  auto* d = reinterpret_cast<uint8_t*>(dst);
  const auto* pa = reinterpret_cast<const uint8_t*>(a);
  const auto* pb = reinterpret_cast<const uint8_t*>(b);
  for (size_t i = 0; i < size_t(n) * 4; ++i) {
    const uint16_t wb = weights[i], wa = uint16_t(256 - wb);
    d[i] = uint8_t(uint16_t(uint16_t(pa[i] * wa) + uint16_t(pb[i] * wb)) >> 8);
  }
}

}  // namespace

void BlendRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int w, int n) {
  auto* d = reinterpret_cast<uint8_t*>(dst);
  const auto* pa = reinterpret_cast<const uint8_t*>(a);
  const auto* pb = reinterpret_cast<const uint8_t*>(b);
  const uint16_t wa = uint16_t(256 - w), wb = uint16_t(w);
  for (size_t i = 0; i < size_t(n) * 4; ++i) {
    d[i] = uint8_t(uint16_t(uint16_t(pa[i] * wa) + uint16_t(pb[i] * wb)) >> 8);
  }
}

void RowScaler::Build(int frame_width, int picture_width) {
  if (columns_.source() == frame_width && columns_.target() == picture_width) return;
  columns_.Build(frame_width, picture_width);
  column_weights_.clear();
  for (const AxisFilter::Pair& p : columns_.pairs()) {
    column_weights_.insert(column_weights_.end(), 4, uint16_t(p.weight));
  }
}

void RowScaler::SetDac(const PackedDac& dac) {
  dac_ = dac;
  for (size_t i = 0; i < dac_.size(); ++i) doubled_dac_[i] = uint64_t(dac_[i]) << 32 | dac_[i];
}

void RowScaler::Scale(const pc::Frame& frame, int y, uint32_t* out, int x0, int x1) {
  const uint8_t* src = &frame.pixels[size_t(y) * size_t(frame.width)];
  const uint32_t* dac = dac_.data();
  if (const int k = columns_.factor(); k > 0) {
    // Whole frame pixels (the columns asked for begin and end at their edges).
    const int s0 = x0 / k, s1 = (x1 + k - 1) / k;
    if (k == 1) {
      PackRows(frame, dac_, y, y + 1, s0, s1, out + s0, 0);
    } else if (k == 2) {
      // Both pixels in one store.
      const uint64_t* doubled = doubled_dac_.data();
      for (int x = s0; x < s1; ++x) std::memcpy(out + 2 * x, &doubled[src[x]], 8);
    } else {
      for (int x = s0; x < s1; ++x) std::fill_n(out + x * k, k, dac[src[x]]);
    }
    return;
  }
  if (const std::vector<int>& single = columns_.single(); !single.empty()) {
    for (int x = x0; x < x1; ++x) out[x] = dac[src[single[size_t(x)]]];
    return;
  }
  if (const std::vector<AxisFilter::Pair>& pairs = columns_.pairs(); !pairs.empty()) {
    // Both pixels of every pair, then one blend over the row, without a
    // branch (weight 0 gives the first pixel unchanged).
    const AxisFilter::Pair* pair = pairs.data();
    const size_t n = pairs.size();
    firsts_.resize(n);
    seconds_.resize(n);
    uint32_t* first = firsts_.data();
    uint32_t* second = seconds_.data();
    for (int x = x0; x < x1; ++x) {
      first[x] = dac[src[pair[x].first]];
      second[x] = dac[src[pair[x].second]];
    }
    BlendRowWeighted(out + x0, first + x0, second + x0, column_weights_.data() + 4 * x0, x1 - x0);
    return;
  }
  packed_.resize(size_t(frame.width));
  PackRows(frame, dac_, y, y + 1, 0, frame.width, packed_.data(), 0);
  for (int x = x0; x < x1; ++x) {
    const AxisFilter::Tap* t = columns_.begin(x);
    out[x] = columns_.count(x) == 1
                 ? packed_[size_t(t->index)]
                 : Mix(t, columns_.end(x), [&](int i) { return packed_[size_t(i)]; });
  }
}

}  // namespace host
