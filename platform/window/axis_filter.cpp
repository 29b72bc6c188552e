// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/axis_filter.h"

#include <algorithm>
#include <cstdint>

namespace host {

// Works out which source pixels make up each target pixel of one axis, as integer weights that add
// up to 256. The taps come first, and the rest is derived from them: the lists for one or two
// taps, the whole factor, and the reverse lookup from a source pixel to the target pixels showing
// it. Building again replaces all of it.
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
  // A source pixel that gets no tap keeps first = target_ and end = 0, an empty range.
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
    // Divisible sizes alone do not set the factor: each pixel's tap is checked against i / k.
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
      // For 200 onto 480, k is 2, big 400 and den 960. Pixel 2 gives num = 5 * 400 - 480 = 1520,
      // so i0 = 1 and rest = 560. That lies between source pixels 0 and 1 with w = 149, and the
      // taps are {0, 107} and {1, 149}.
      const int64_t num = (2 * int64_t(d) + 1) * big - target;
      int64_t i0 = num < 0 ? 0 : num / den;
      int64_t rest = num < 0 ? 0 : num - i0 * den;
      // Past the last k-fold pixel there is no neighbour to blend with. A rest of 0 makes w 0, so
      // s1, which would be one past the source here, is not used.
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
      // Rounds down, so the sum can only fall short of 256. For 3 onto 2, pixel 0 overlaps by 2
      // and 1, giving 170 and 85; the missing 1 makes the larger one 171.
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

}  // namespace host
