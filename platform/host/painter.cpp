// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/painter.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// a * (256 - w) + b * w, per byte of the two pixels, w from 0 to 256.
uint32_t Blend(uint32_t a, uint32_t b, int w) {
  // Each multiplication handles two channels at once, in bytes 0 and 2 of the word. As the weights
  // add up to 256, a channel's sum is at most 255 * 256 = 65280, which fits its 16 bits and cannot
  // spill into its neighbour. With w = 64, channels 200 and 100 give (200 * 192 + 100 * 64) >> 8 =
  // 175.
  const uint32_t wa = uint32_t(256 - w), wb = uint32_t(w);
  const uint32_t even = ((a & 0x00FF00FF) * wa + (b & 0x00FF00FF) * wb) >> 8 & 0x00FF00FF;
  // Bytes 1 and 3 are moved down before the multiplication, so the high byte of each product
  // already lies where the result needs it and no shift back follows.
  const uint32_t odd = ((a >> 8 & 0x00FF00FF) * wa + (b >> 8 & 0x00FF00FF) * wb) & 0xFF00FF00;
  return even | odd;
}

// The weighted sum of several pixels whose weights add up to 256.
template <typename Get>
uint32_t Mix(const AxisFilter::Tap* first, const AxisFilter::Tap* last, Get get) {
  // Works on two channels per sum, as Blend does. The weights must add up to exactly 256: a larger
  // total could carry into the next channel, a smaller one darkens the pixel.
  uint32_t even = 0, odd = 0;
  for (const AxisFilter::Tap* t = first; t != last; ++t) {
    const uint32_t p = get(t->index);
    even += (p & 0x00FF00FF) * uint32_t(t->weight);
    odd += (p >> 8 & 0x00FF00FF) * uint32_t(t->weight);
  }
  return (even >> 8 & 0x00FF00FF) | (odd & 0xFF00FF00);
}

// Blend over a row of n pixels, byte by byte: the same sums as Blend (which
// never carry from one byte into the next), in a loop the compiler turns
// into vector code.
void BlendRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int w, int n) {
  auto* d = reinterpret_cast<uint8_t*>(dst);
  const auto* pa = reinterpret_cast<const uint8_t*>(a);
  const auto* pb = reinterpret_cast<const uint8_t*>(b);
  const uint16_t wa = uint16_t(256 - w), wb = uint16_t(w);
  for (size_t i = 0; i < size_t(n) * 4; ++i) {
    d[i] = uint8_t(uint16_t(uint16_t(pa[i] * wa) + uint16_t(pb[i] * wb)) >> 8);
  }
}

}  // namespace

// Works out the taps, then the shorter forms of them that Scaled tries first. An empty single_ or
// pairs_ and a factor_ of 0 mean that the form does not fit this pair of sizes.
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
  // One pixel with three taps or more rules out the whole table, so a partly filled one must not
  // remain. In that case single is false as well, which means the copy below only sees a complete
  // pairs_.
  if (!pairs) pairs_.clear();
  if (single) {
    for (const Pair& p : pairs_) single_.push_back(p.first);
  }
  // A whole-number enlargement repeats each source pixel k times. From 320 to 640, k is 2 and
  // target pixels 0, 1, 2, 3 must come from 0, 0, 1, 1; one mismatch leaves the factor at 0.
  factor_ = 0;
  if (single && source_ > 0 && target_ % source_ == 0) {
    const int k = target_ / source_;
    bool whole = true;
    for (int i = 0; i < target_ && whole; ++i) whole = single_[size_t(i)] == i / k;
    if (whole) factor_ = k;
  }
}

// start_ begins with 0 and gains the end offset of each target pixel's taps, so that neighbouring
// entries bracket one pixel's run in taps_. The weights of a run add up to 256, as Mix requires.
void AxisFilter::BuildTaps(int source, int target) {
  source_ = source;
  target_ = target;
  start_.assign(1, 0);
  taps_.clear();
  if (source <= 0 || target <= 0) {
    // With no source or no target every pixel gets an empty run, but the offsets still number
    // target + 1.
    start_.assign(size_t(std::max(target, 0)) + 1, 0);
    return;
  }
  if (target >= source) {
    // The centre of picture pixel d in the k-fold frame: ((2d + 1) * big -
    // target) / (2 * target), between k-fold pixels i0 and i0 + 1.
    const int64_t k = target / source;
    // Enlarging acts as if the source were first repeated k times and then interpolated to the
    // target, so only pixels at source borders are mixed. From 200 to 500, k is 2 and big is 400.
    // Pixel 1 falls between k-fold pixels 0 and 1, both of source 0, and is a plain copy. Pixel 2
    // has num 1500 and den 1000, thus i0 = 1 and rest = 500: half of source 0 and half of source
    // 1.
    const int64_t big = source * k;
    const int64_t den = 2 * int64_t(target);
    for (int d = 0; d < target; ++d) {
      const int64_t num = (2 * int64_t(d) + 1) * big - target;
      int64_t i0 = num < 0 ? 0 : num / den;
      int64_t rest = num < 0 ? 0 : num - i0 * den;
      // The last k-fold pixel has no right neighbour. A rest of 0 makes w 0, so s1, which would be
      // one past the source, is not used.
      if (i0 >= big - 1) i0 = big - 1, rest = 0;
      const int s0 = int(i0 / k), s1 = int((i0 + 1) / k);
      // Rounded to the nearest 1/256, which can reach 256 itself; that case then takes s1 alone
      // instead of storing a tap of weight 0.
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
      // The share of source pixel s that lies inside this target pixel. From 5 to 2, pixel 0
      // covers 0 to 5 and each source pixel is 2 wide: overlaps 2, 2 and 1 give weights 102, 102
      // and 51. Their sum is 255, so the first of the largest becomes 103.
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

uint32_t PackPixel(const PixelFormat32& f, pc::Rgb8 c) {
  return uint32_t(c.red) << f.red_shift | uint32_t(c.green) << f.green_shift |
         uint32_t(c.blue) << f.blue_shift | f.fixed;
}

void PackDac(const pc::Frame& frame, const PixelFormat32& format, std::array<uint32_t, 256>& out) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = PackPixel(format, frame.dac[i]);
}

// Keeps the last two scaled rows, as neighbouring canvas rows often share frame rows. Paint asks
// from top to bottom and, for a blend, for two adjacent rows, so the second request replaces the
// older slot and the first pointer stays good.
const uint32_t* MonitorPainter::Scaled(const pc::Frame& frame, int y) {
  for (ScaledRow& r : scaled_) {
    if (r.source == y) return r.pixels.data();
  }
  ScaledRow& r = scaled_[next_slot_];
  next_slot_ ^= 1;
  r.source = y;
  r.pixels.resize(size_t(columns_.target()));
  const uint8_t* src = &frame.pixels[size_t(y) * size_t(frame.width)];
  if (const int k = columns_.factor(); k > 0) {
    uint32_t* out = r.pixels.data();
    for (int x = 0; x < frame.width; ++x, out += k) std::fill_n(out, k, dac_[src[x]]);
    return r.pixels.data();
  }
  if (const std::vector<int>& single = columns_.single(); !single.empty()) {
    // Without mixing, the colour can be looked up directly from the source index.
    for (size_t x = 0; x < single.size(); ++x) r.pixels[x] = dac_[src[single[x]]];
    return r.pixels.data();
  }
  // DAC indices cannot be averaged, so the row is turned into colours before any blending, once
  // for all the target pixels that share a source pixel.
  packed_.resize(size_t(frame.width));
  for (int x = 0; x < frame.width; ++x) packed_[x] = dac_[src[x]];
  if (const std::vector<AxisFilter::Pair>& pairs = columns_.pairs(); !pairs.empty()) {
    // Blend with weight 0 gives the first pixel unchanged.
    for (size_t x = 0; x < pairs.size(); ++x) {
      const AxisFilter::Pair& p = pairs[x];
      r.pixels[x] = Blend(packed_[p.first], packed_[p.second], p.weight);
    }
    return r.pixels.data();
  }
  for (int x = 0; x < columns_.target(); ++x) {
    const AxisFilter::Tap* t = columns_.begin(x);
    r.pixels[x] = columns_.count(x) == 1
                      ? packed_[t->index]
                      : Mix(t, columns_.end(x), [&](int i) { return packed_[i]; });
  }
  return r.pixels.data();
}

std::vector<RowSpan> MonitorPainter::Paint(const pc::Frame& frame, const pc::FrameChanges& changes,
                                           const Canvas& canvas, const PictureRect& picture,
                                           const PixelFormat32& format, bool full) {
  std::vector<RowSpan> spans;
  // A picture that does not lie wholly on the canvas is not painted at all, and the remembered
  // state stays as it was.
  if (canvas.width <= 0 || canvas.height <= 0 || frame.width <= 0 || frame.height <= 0 ||
      picture.x < 0 || picture.y < 0 || picture.w <= 0 || picture.h <= 0 ||
      picture.x + picture.w > canvas.width || picture.y + picture.h > canvas.height) {
    return spans;
  }
  PackDac(frame, format, dac_);
  // Compared as a finished pixel, so a new DAC colour behind the same border index also repaints
  // everything.
  const uint32_t border = dac_[frame.border];
  full = full || changes.all || !painted_ || columns_.source() != frame.width ||
         rows_.source() != frame.height || !(picture == picture_) || border != border_pixel_ ||
         canvas.width != canvas_w_ || canvas.height != canvas_h_ || !(format == format_);
  // Scaled rows are in the old colours after a change of the DAC.
  for (ScaledRow& r : scaled_) r.source = -1;
  if (full) {
    // A full repaint may come from the border or the format alone, and then the filters still fit.
    // A changed picture size always forces a full one, so partial repaints never meet stale
    // filters.
    if (columns_.source() != frame.width || columns_.target() != picture.w) {
      columns_.Build(frame.width, picture.w);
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
  } else {
    dirty_.assign(size_t(frame.height), 0);
    for (const pc::LineSpan& s : changes.lines) {
      // Spans reaching outside the frame are trimmed: y = -2 with h = 5 marks rows 0 to 2.
      const int y0 = std::clamp(s.y, 0, frame.height), y1 = std::clamp(s.y + s.h, 0, frame.height);
      std::fill(dirty_.begin() + y0, dirty_.begin() + y1, 1);
    }
  }
  const AxisFilter::Tap* shown_first = nullptr;  // taps of the canvas row above, if painted
  int shown_count = 0;
  for (int py = 0; py < picture.h; ++py) {
    const AxisFilter::Tap* t = rows_.begin(py);
    const int n = rows_.count(py);
    bool paint = full;
    // A canvas row is stale as soon as one of the frame rows mixed into it has changed. dirty_ is
    // filled only for partial repaints, and with full set this loop does not read it.
    for (int i = 0; i < n && !paint; ++i) paint = dirty_[t[i].index] != 0;
    if (!paint) {
      shown_first = nullptr;
      continue;
    }
    const int cy = picture.y + py;
    uint32_t* dst = canvas.pixels + size_t(cy) * size_t(canvas.pitch) + picture.x;
    // Equal taps give equal pixels. At twice the height every second row is therefore a copy of
    // the one above, read back from the canvas.
    const bool same_as_above =
        shown_first && shown_count == n &&
        std::equal(t, t + n, shown_first, [](const AxisFilter::Tap& a, const AxisFilter::Tap& b) {
          return a.index == b.index && a.weight == b.weight;
        });
    if (same_as_above) {
      std::memcpy(dst, dst - canvas.pitch, size_t(picture.w) * 4);
    } else if (n == 1) {
      std::memcpy(dst, Scaled(frame, t->index), size_t(picture.w) * 4);
    } else if (n == 2) {
      const uint32_t* a = Scaled(frame, t[0].index);
      const uint32_t* b = Scaled(frame, t[1].index);
      BlendRow(dst, a, b, t[1].weight, picture.w);
    } else {
      // Shrinking by more than two: every frame row anew.
      for (int x = 0; x < picture.w; ++x) {
        // Mixes the columns within each frame row, then those results over the rows. Scaled is no
        // help here, since its two slots cannot hold three rows at once.
        dst[x] = Mix(t, t + n, [&](int row) {
          const uint8_t* src = &frame.pixels[size_t(row) * size_t(frame.width)];
          return Mix(columns_.begin(x), columns_.end(x), [&](int col) { return dac_[src[col]]; });
        });
      }
    }
    shown_first = t;
    shown_count = n;
    if (!full) {
      // Adjacent rows grow one span: rows 10, 11 and 12 come out as {10, 3}.
      if (!spans.empty() && spans.back().y + spans.back().h == cy) {
        ++spans.back().h;
      } else {
        spans.push_back({cy, 1});
      }
    }
  }
  border_pixel_ = border;
  picture_ = picture;
  canvas_w_ = canvas.width;
  canvas_h_ = canvas.height;
  format_ = format;
  painted_ = true;
  return spans;
}

}  // namespace host
