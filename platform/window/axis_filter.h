// SPDX-License-Identifier: GPL-2.0-or-later
// How one axis of the picture samples the frame: sharp scaling by the
// largest whole factor, then a linear filter for the rest (so every frame
// pixel stays the same size), and an area filter when the picture is
// smaller than the frame (so text stays readable). Pure arithmetic.
#pragma once

#include <cstddef>
#include <vector>

namespace host {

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

}  // namespace host
