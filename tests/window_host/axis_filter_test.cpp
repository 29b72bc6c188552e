// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/axis_filter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using host::AxisFilter;

std::vector<std::vector<AxisFilter::Tap>> Taps(int source, int target) {
  AxisFilter f;
  f.Build(source, target);
  std::vector<std::vector<AxisFilter::Tap>> all;
  for (int i = 0; i < target; ++i) all.emplace_back(f.begin(i), f.end(i));
  return all;
}

TEST(AxisFilter, SharpWhereWholeLinearInBetweenMeanWhenShrinking) {
  using T = std::vector<AxisFilter::Tap>;
  struct Case {
    int source, target;
    std::vector<T> taps;
  };
  const Case cases[] = {
      {2, 2, {{{0, 256}}, {{1, 256}}}},
      {2, 4, {{{0, 256}}, {{0, 256}}, {{1, 256}}, {{1, 256}}}},
      // 2.5 times: twice, and the one picture pixel between halves of both.
      {2, 5, {{{0, 256}}, {{0, 256}}, {{0, 128}, {1, 128}}, {{1, 256}}, {{1, 256}}}},
      // 1.5 times: no whole factor beyond 1, a linear filter.
      {2, 3, {{{0, 256}}, {{0, 128}, {1, 128}}, {{1, 256}}}},
      // Shrinking: each picture pixel the mean of what it covers.
      {4, 2, {{{0, 128}, {1, 128}}, {{2, 128}, {3, 128}}}},
      {3, 2, {{{0, 171}, {1, 85}}, {{1, 85}, {2, 171}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Taps(c.source, c.target), c.taps) << c.source << " to " << c.target;
  }
}

TEST(AxisFilter, EveryFramePixelKeepsItsSize) {
  // Enlarging by 2.4 (mode 13h's rows at 480): every frame row is shown by
  // two picture rows of its own, and at most one row blends two frame rows.
  for (const auto& [source, target] : {std::pair{200, 480}, {400, 960}, {320, 1000}, {200, 2160}}) {
    const auto taps = Taps(source, target);
    const int k = target / source;
    std::vector<int> own(size_t(source), 0);
    for (const auto& t : taps) {
      int sum = 0;
      for (const auto& tap : t) sum += tap.weight;
      ASSERT_EQ(sum, 256);
      ASSERT_LE(t.size(), 2u);
      if (t.size() == 2) {
        ASSERT_EQ(t[1].index, t[0].index + 1);
      } else {
        ++own[size_t(t[0].index)];
      }
    }
    for (int s = 0; s < source; ++s) {
      ASSERT_GE(own[size_t(s)], k - 1) << source << " to " << target << ", row " << s;
      ASSERT_LE(own[size_t(s)], k + 1) << source << " to " << target << ", row " << s;
    }
  }
}

// What the painter asks of a filter besides the taps: the whole factor, the
// frame pixel of each picture pixel, the pairs, and which picture pixels
// show a frame pixel.
TEST(AxisFilter, FactorSinglePairsAndShowing) {
  struct Case {
    int source, target;
    int factor;
    std::vector<int> single;
    std::vector<std::pair<int, int>> showing;  // per frame pixel
  };
  const Case cases[] = {
      {2, 4, 2, {0, 0, 1, 1}, {{0, 2}, {2, 4}}},
      {2, 2, 1, {0, 1}, {{0, 1}, {1, 2}}},
      // 2.5 times: picture pixel 2 blends both.
      {2, 5, 0, {}, {{0, 3}, {2, 5}}},
      // Shrinking 4 to 2: each picture pixel the mean of two.
      {4, 2, 0, {}, {{0, 1}, {0, 1}, {1, 2}, {1, 2}}},
  };
  for (const Case& c : cases) {
    AxisFilter f;
    f.Build(c.source, c.target);
    EXPECT_EQ(f.factor(), c.factor) << c.source << " to " << c.target;
    EXPECT_EQ(f.single(), c.single) << c.source << " to " << c.target;
    for (int s = 0; s < c.source; ++s) {
      EXPECT_EQ(std::make_pair(f.first_showing(s), f.end_showing(s)), c.showing[size_t(s)])
          << c.source << " to " << c.target << ", frame pixel " << s;
    }
    // Pairs exist where no picture pixel takes more than two frame pixels.
    ASSERT_EQ(f.pairs().size(), size_t(c.target)) << c.source << " to " << c.target;
    for (int i = 0; i < c.target; ++i) {
      const AxisFilter::Pair p = f.pairs()[size_t(i)];
      const AxisFilter::Tap* t = f.begin(i);
      EXPECT_EQ(p.first, t[0].index);
      EXPECT_EQ(p.second, f.count(i) == 2 ? t[1].index : t[0].index);
      EXPECT_EQ(p.weight, f.count(i) == 2 ? t[1].weight : 0);
    }
  }
  // Shrinking by three: three taps to some picture pixels, no pairs.
  AxisFilter f;
  f.Build(7, 2);
  EXPECT_TRUE(f.pairs().empty());
  EXPECT_TRUE(f.single().empty());
}

}  // namespace
