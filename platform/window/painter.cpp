// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/painter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host {
namespace {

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
// 256), in a loop the compiler turns into vector code.
void BlendRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int w, int n) {
  auto* d = reinterpret_cast<uint8_t*>(dst);
  const auto* pa = reinterpret_cast<const uint8_t*>(a);
  const auto* pb = reinterpret_cast<const uint8_t*>(b);
  const uint16_t wa = uint16_t(256 - w), wb = uint16_t(w);
  for (size_t i = 0; i < size_t(n) * 4; ++i) {
    d[i] = uint8_t(uint16_t(uint16_t(pa[i] * wa) + uint16_t(pb[i] * wb)) >> 8);
  }
}

// The same with a weight per pixel: weights[4x .. 4x+3] is pixel x's weight,
// repeated for each byte.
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

// Four independent lanes of 8 bytes, so that the multiplies overlap.
uint64_t RowHash(const uint8_t* row, int n) {
  constexpr uint64_t kMul = 0xFF51AFD7ED558CCDu;
  uint64_t lane[4] = {0x9E3779B97F4A7C15u ^ uint64_t(n), 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                      0x27D4EB2F165667C5u};
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, row + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * kMul;
      lane[k] ^= lane[k] >> 29;
    }
  }
  uint64_t h = lane[0];
  for (int k = 1; k < 4; ++k) h = (h ^ lane[k]) * kMul;
  for (; i < n; ++i) h = (h ^ row[i]) * 0x100000001B3u;
  return h ^ h >> 32;
}

}  // namespace

void AxisFilter::Build(int source, int target) {
  BuildTaps(source, target);
  single_.clear();
  pairs_.clear();
  bool single = true, pairs = true;
  for (int i = 0; i < target_ && pairs; ++i) {
    const Tap* t = begin(i);
    single = single && count(i) == 1;
    pairs = count(i) <= 2;
    if (pairs)
      pairs_.push_back(count(i) == 1 ? Pair{t->index, t->index, 0}
                                     : Pair{t[0].index, t[1].index, t[1].weight});
  }
  if (!pairs) pairs_.clear();
  if (single) {
    for (const Pair& p : pairs_) single_.push_back(p.first);
  }
  first_showing_.assign(size_t(std::max(source_, 0)), target_);
  end_showing_.assign(size_t(std::max(source_, 0)), 0);
  for (int i = 0; i < target_; ++i) {
    for (const Tap* t = begin(i); t != end(i); ++t) {
      first_showing_[size_t(t->index)] = std::min(first_showing_[size_t(t->index)], i);
      end_showing_[size_t(t->index)] = std::max(end_showing_[size_t(t->index)], i + 1);
    }
  }
  factor_ = 0;
  if (single && source_ > 0 && target_ % source_ == 0) {
    const int k = target_ / source_;
    bool whole = true;
    for (int i = 0; i < target_ && whole; ++i) whole = single_[size_t(i)] == i / k;
    if (whole) factor_ = k;
  }
}

void AxisFilter::BuildTaps(int source, int target) {
  source_ = source;
  target_ = target;
  start_.assign(1, 0);
  taps_.clear();
  if (source <= 0 || target <= 0) {
    start_.assign(size_t(std::max(target, 0)) + 1, 0);
    return;
  }
  if (target >= source) {
    // The centre of picture pixel d in the k-fold frame: ((2d + 1) * big -
    // target) / (2 * target), between k-fold pixels i0 and i0 + 1.
    const int64_t k = target / source;
    const int64_t big = source * k;
    const int64_t den = 2 * int64_t(target);
    for (int d = 0; d < target; ++d) {
      const int64_t num = (2 * int64_t(d) + 1) * big - target;
      int64_t i0 = num < 0 ? 0 : num / den;
      int64_t rest = num < 0 ? 0 : num - i0 * den;
      if (i0 >= big - 1) i0 = big - 1, rest = 0;
      const int s0 = int(i0 / k), s1 = int((i0 + 1) / k);
      const int w = int((rest * 256 + den / 2) / den);
      if (s0 == s1 || w == 0) {
        taps_.push_back({s0, 256});
      } else if (w == 256) {
        taps_.push_back({s1, 256});
      } else {
        taps_.push_back({s0, 256 - w});
        taps_.push_back({s1, w});
      }
      start_.push_back(int(taps_.size()));
    }
    return;
  }
  // Shrinking: picture pixel d covers [d * source, (d + 1) * source) in units
  // of which every frame pixel has `target`.
  for (int d = 0; d < target; ++d) {
    const int64_t lo = int64_t(d) * source, hi = lo + source;
    const size_t first = taps_.size();
    int sum = 0;
    for (int64_t s = lo / target; s * target < hi; ++s) {
      const int64_t overlap = std::min(hi, (s + 1) * target) - std::max(lo, s * target);
      const int w = int(overlap * 256 / source);
      if (w > 0) taps_.push_back({int(s), w}), sum += w;
    }
    // Rounding: the largest weight takes what is missing to 256.
    auto largest = std::max_element(taps_.begin() + long(first), taps_.end(),
                                    [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
    largest->weight += 256 - sum;
    start_.push_back(int(taps_.size()));
  }
}

int MonitorPainter::Alike(const pc::Frame& frame, int y) {
  if (alike_[size_t(y)] >= 0) return alike_[size_t(y)];
  const size_t w = size_t(frame.width);
  const uint8_t* row = &frame.pixels[size_t(y) * w];
  // A row's hash stands until its pixels change (a palette step changes none).
  if (!hash_known_[size_t(y)]) {
    hash_[size_t(y)] = RowHash(row, frame.width);
    hash_known_[size_t(y)] = 1;
  }
  const uint64_t h = hash_[size_t(y)];
  const size_t mask = rows_by_hash_.size() - 1;
  for (size_t slot = size_t(h) & mask;; slot = (slot + 1) & mask) {
    const int other = rows_by_hash_[slot];
    if (other < 0) {
      rows_by_hash_[slot] = y;
      return alike_[size_t(y)] = y;
    }
    if (hash_[size_t(other)] == h && std::memcmp(&frame.pixels[size_t(other) * w], row, w) == 0) {
      return alike_[size_t(y)] = other;
    }
  }
}

void MonitorPainter::MarkDirty(const pc::Frame& frame, const pc::FrameChanges& changes) {
  RowsToRedraw(frame, changes, colours_, redraw_);
  dirty_.assign(size_t(frame.height), 0);
  changed_from_.resize(dirty_.size());
  changed_to_.resize(dirty_.size());
  for (const pc::RowChange& r : redraw_) {
    dirty_[size_t(r.y)] = 1;
    changed_from_[size_t(r.y)] = r.x0;
    changed_to_[size_t(r.y)] = r.x1;
  }
  // A row's hash stands while its pixels do.
  for (const pc::RowChange& r : changes.rows) hash_known_[size_t(r.y)] = 0;
}

const uint32_t* MonitorPainter::Source(const pc::Frame& frame, const Canvas& canvas, int x, int y,
                                       int x0, int x1) {
  if (const int at = shown_at_[size_t(y)]; at >= 0) {
    return canvas.pixels + size_t(at) * size_t(canvas.pitch) + x;
  }
  return Scaled(frame, y, x0, x1);
}

bool MonitorPainter::IsScaled(int y) const {
  return scaled_[0].source == y || scaled_[1].source == y;
}

const uint32_t* MonitorPainter::Scaled(const pc::Frame& frame, int y, int x0, int x1) {
  // A hit makes its slot the one kept at the next miss: a blend holds the
  // pointers of two rows at once. Columns that a hit lacks are scaled too.
  for (int slot = 0; slot < 2; ++slot) {
    ScaledRow& r = scaled_[slot];
    if (r.source != y) continue;
    next_slot_ = slot ^ 1;
    if (x0 < r.from) ScaleColumns(frame, y, r.pixels.data(), x0, r.from), r.from = x0;
    if (x1 > r.to) ScaleColumns(frame, y, r.pixels.data(), r.to, x1), r.to = x1;
    return r.pixels.data();
  }
  ScaledRow& r = scaled_[next_slot_];
  next_slot_ ^= 1;
  r.source = y;
  r.from = x0;
  r.to = x1;
  r.pixels.resize(size_t(columns_.target()));
  ScaleColumns(frame, y, r.pixels.data(), x0, x1);
  return r.pixels.data();
}

void MonitorPainter::ScaleColumns(const pc::Frame& frame, int y, uint32_t* out, int x0, int x1) {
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

std::vector<RowSpan> MonitorPainter::Paint(const pc::Frame& frame, const pc::FrameChanges& changes,
                                           const Canvas& canvas, const PictureRect& picture,
                                           const PixelFormat32& format, bool full) {
  std::vector<RowSpan> spans;
  if (canvas.width <= 0 || canvas.height <= 0 || frame.width <= 0 || frame.height <= 0 ||
      picture.x < 0 || picture.y < 0 || picture.w <= 0 || picture.h <= 0 ||
      picture.x + picture.w > canvas.width || picture.y + picture.h > canvas.height) {
    return spans;
  }
  PackDac(frame, format, dac_);
  for (size_t i = 0; i < dac_.size(); ++i) doubled_dac_[i] = uint64_t(dac_[i]) << 32 | dac_[i];
  const uint32_t border = dac_[frame.border];
  full = full || !painted_ || changes.geometry || changes.border ||
         columns_.source() != frame.width || rows_.source() != frame.height ||
         !(picture == picture_) || canvas.width != canvas_w_ || canvas.height != canvas_h_ ||
         !(format == format_);
  // Scaled rows are of the last Paint: its colours, its rows alike.
  for (ScaledRow& r : scaled_) r.source = -1;
  if (full) {
    if (columns_.source() != frame.width || columns_.target() != picture.w) {
      columns_.Build(frame.width, picture.w);
      column_weights_.clear();
      for (const AxisFilter::Pair& p : columns_.pairs()) {
        column_weights_.insert(column_weights_.end(), 4, uint16_t(p.weight));
      }
    }
    if (rows_.source() != frame.height || rows_.target() != picture.h) {
      rows_.Build(frame.height, picture.h);
    }
    // The border round the picture; the picture's own rows are all painted
    // below.
    for (int y = 0; y < canvas.height; ++y) {
      uint32_t* row = canvas.pixels + size_t(y) * size_t(canvas.pitch);
      if (y < picture.y || y >= picture.y + picture.h) {
        std::fill_n(row, canvas.width, border);
      } else {
        std::fill_n(row, picture.x, border);
        std::fill_n(row + picture.x + picture.w, canvas.width - picture.x - picture.w, border);
      }
    }
    spans.push_back({0, canvas.height});
    colours_.known.clear();
    hash_.resize(size_t(frame.height));
    hash_known_.assign(size_t(frame.height), 0);
  } else {
    MarkDirty(frame, changes);
  }
  const size_t frame_rows = size_t(frame.height);
  alike_.assign(frame_rows, -1);
  shown_at_.assign(frame_rows, -1);
  rows_by_hash_.assign(std::bit_ceil(2 * frame_rows + 16), -1);
  // The picture rows to paint with their columns [x0, x1): all, or those made
  // of changed frame rows, each once, and of those the columns that show the
  // frame columns that changed.
  to_paint_.clear();
  to_paint_.reserve(size_t(picture.h));
  if (full) {
    for (int py = 0; py < picture.h; ++py) to_paint_.push_back({py, 0, picture.w});
  } else {
    int next = 0;
    for (int y = 0; y < frame.height; ++y) {
      if (!dirty_[size_t(y)]) continue;
      for (int py = std::max(next, rows_.first_showing(y)); py < rows_.end_showing(y); ++py) {
        const AxisFilter::Tap* t = rows_.begin(py);
        int from = frame.width, to = 0;
        for (int i = 0; i < rows_.count(py); ++i) {
          if (!dirty_[t[i].index]) continue;
          from = std::min(from, changed_from_[size_t(t[i].index)]);
          to = std::max(to, changed_to_[size_t(t[i].index)]);
        }
        // (Frame row y is one of them: the span is never empty.)
        to_paint_.push_back({py, columns_.first_showing(from), columns_.end_showing(to - 1)});
      }
      next = std::max(next, rows_.end_showing(y));
    }
  }
  blended_.assign(std::bit_ceil(2 * to_paint_.size() + 16), Blended{});
  const size_t blended_mask = blended_.size() - 1;
  for (const RowToPaint& p : to_paint_) {
    const int py = p.y, x0 = p.x0, x1 = p.x1;
    const AxisFilter::Tap* t = rows_.begin(py);
    const int n = rows_.count(py);
    const size_t bytes = size_t(x1 - x0) * 4;
    const int cy = picture.y + py;
    uint32_t* row = canvas.pixels + size_t(cy) * size_t(canvas.pitch) + picture.x;
    uint32_t* dst = row + x0;
    const int a = n <= 2 ? Alike(frame, t[0].index) : -1;
    const int b = n == 2 ? Alike(frame, t[1].index) : a;
    if (n <= 2 && a == b) {
      // One frame row (or two alike): its scaled pixels, scaled straight
      // into the canvas the first time.
      if (shown_at_[size_t(a)] >= 0 || IsScaled(a)) {
        std::memcpy(dst, Source(frame, canvas, picture.x, a, x0, x1) + x0, bytes);
      } else {
        ScaleColumns(frame, a, row, x0, x1);
      }
      if (shown_at_[size_t(a)] < 0) shown_at_[size_t(a)] = cy;
    } else if (n == 2) {
      // Two frame rows blended, or a canvas row painted alike before. (A
      // canvas row painted in part shows its frame rows whole: the rest of
      // it did not change.)
      const uint64_t key = uint64_t(a) << 32 | uint64_t(b) << 9 | uint64_t(t[1].weight);
      size_t slot = size_t(key * 0x9E3779B97F4A7C15u >> 40) & blended_mask;
      while (blended_[slot].at >= 0 && blended_[slot].key != key) slot = (slot + 1) & blended_mask;
      if (blended_[slot].at >= 0) {
        const uint32_t* same = canvas.pixels + size_t(blended_[slot].at) * size_t(canvas.pitch);
        std::memcpy(dst, same + picture.x + x0, bytes);
      } else {
        const uint32_t* first = Source(frame, canvas, picture.x, a, x0, x1);
        const uint32_t* second = Source(frame, canvas, picture.x, b, x0, x1);
        BlendRow(dst, first + x0, second + x0, t[1].weight, x1 - x0);
        blended_[slot] = {key, cy};
      }
    } else {
      // Shrinking by more than two: every frame row anew.
      for (int x = x0; x < x1; ++x) {
        row[x] = Mix(t, t + n, [&](int r) {
          const uint8_t* src = &frame.pixels[size_t(r) * size_t(frame.width)];
          return Mix(columns_.begin(x), columns_.end(x), [&](int col) { return dac_[src[col]]; });
        });
      }
    }
    if (!full) {
      if (!spans.empty() && spans.back().y + spans.back().h == cy) {
        ++spans.back().h;
      } else {
        spans.push_back({cy, 1});
      }
    }
  }
  picture_ = picture;
  canvas_w_ = canvas.width;
  canvas_h_ = canvas.height;
  format_ = format;
  painted_ = true;
  return spans;
}

}  // namespace host
