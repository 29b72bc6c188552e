// SPDX-License-Identifier: GPL-2.0-or-later
// The two pixel tables against the frames as drawn on paper, and the
// properties they must keep: counts, colours, order, no duplicates.
#include "tika/figure_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <utility>

#include "tests/tika_screen/screen_support.h"

namespace {

using screen_test::Grid;
using tika::FigurePixel;

// The expected facts about one table. The coordinate bounds are inclusive, and the colour counts
// have to add up to `entries`: 111 + 4 + 3 + 3 + 4 + 92 + 33 = 250 for FigureA.
struct TableCase {
  const char* name;
  std::span<const FigurePixel> table;
  const Grid& grid;
  size_t entries;
  int x_min, x_max, y_min, y_max;
  std::map<int, int> colour_counts;
};

std::vector<TableCase> Cases() {
  return {
      {"FigureA",
       tika::FigureA,
       screen_test::GridA(),
       250,
       3,
       25,
       6,
       27,
       {{0, 111}, {2, 4}, {4, 3}, {10, 3}, {12, 4}, {14, 92}, {15, 33}}},
      {"FigureB",
       tika::FigureB,
       screen_test::GridB(),
       239,
       9,
       24,
       4,
       27,
       {{0, 103}, {4, 3}, {7, 2}, {10, 5}, {12, 4}, {14, 89}, {15, 33}}},
  };
}

// The parameter is an index into Cases(), not a case. Each test builds its own `c` from it, so an
// index must stay below the length of that list.
class FigureTable : public testing::TestWithParam<size_t> {
 protected:
  TableCase c = Cases()[GetParam()];
};

TEST_P(FigureTable, HasItsEntryCount) {
  EXPECT_EQ(c.table.size(), c.entries) << c.name;
}

TEST_P(FigureTable, EveryEntryIsItsGridCell) {
  for (const FigurePixel& p : c.table) {
    EXPECT_EQ(screen_test::GridColour(c.grid, p.x, p.y), int(p.colour))
        << c.name << " entry (" << int(p.x) << ", " << int(p.y) << ")";
  }
}

// The reverse of EveryEntryIsItsGridCell: it walks the whole grid and looks each pixel up in the
// table. A negative GridColour marks a place without a pixel, which must not be counted.
TEST_P(FigureTable, EveryGridCellIsAnEntry) {
  std::set<std::pair<int, int>> positions;
  for (const FigurePixel& p : c.table) positions.insert({p.x, p.y});
  int cells = 0;
  for (int row = 0; row < int(c.grid.rows.size()); ++row) {
    for (int col = 0; col < c.grid.width(); ++col) {
      const int x = c.grid.x0 + col;
      const int y = c.grid.y0 + row;
      if (screen_test::GridColour(c.grid, x, y) < 0) continue;
      ++cells;
      EXPECT_TRUE(positions.count({x, y})) << c.name << " lacks (" << x << ", " << y << ")";
    }
  }
  // HasItsEntryCount ties the table size to the same number, so a table that passes both has no
  // room for an extra entry.
  EXPECT_EQ(size_t(cells), c.entries);
}

TEST_P(FigureTable, ColourCounts) {
  std::map<int, int> counts;
  for (const FigurePixel& p : c.table) ++counts[p.colour];
  // Map equality compares the keys as well, so a colour absent from the expected list fails even
  // if it occurs just once.
  EXPECT_EQ(counts, c.colour_counts) << c.name;
}

TEST_P(FigureTable, NoBackgroundColourAndNoPositionTwice) {
  std::set<std::pair<int, int>> positions;
  for (const FigurePixel& p : c.table) {
    EXPECT_NE(p.colour, screen_test::kBackground) << c.name;
    EXPECT_LE(p.colour, 15) << c.name;
    EXPECT_TRUE(positions.insert({p.x, p.y}).second)
        << c.name << " repeats (" << int(p.x) << ", " << int(p.y) << ")";
  }
}

// Strictly ascending by x, then by y, so two equal neighbours fail too. The loop starts at 1
// because each entry is compared with the one before it.
TEST_P(FigureTable, StoredColumnByColumn) {
  for (size_t i = 1; i < c.table.size(); ++i) {
    const FigurePixel& a = c.table[i - 1];
    const FigurePixel& b = c.table[i];
    EXPECT_TRUE(a.x < b.x || (a.x == b.x && a.y < b.y))
        << c.name << " entries " << i - 1 << " and " << i << " out of order";
  }
}

TEST_P(FigureTable, Ranges) {
  // The bounds start inverted so that the first entry replaces them. An empty table would leave
  // 255 and 0 and fail.
  int x_min = 255, x_max = 0, y_min = 255, y_max = 0;
  for (const FigurePixel& p : c.table) {
    x_min = std::min(x_min, int(p.x));
    x_max = std::max(x_max, int(p.x));
    y_min = std::min(y_min, int(p.y));
    y_max = std::max(y_max, int(p.y));
  }
  EXPECT_EQ(x_min, c.x_min);
  EXPECT_EQ(x_max, c.x_max);
  EXPECT_EQ(y_min, c.y_min);
  EXPECT_EQ(y_max, c.y_max);
}

// These are the indices into Cases(); a table added there is not tested until its index is added
// here.
INSTANTIATE_TEST_SUITE_P(Tables, FigureTable, testing::Values(0, 1),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return std::string(Cases()[info.param].name);
                         });

// A few entries read straight off the frames, as a check of the grid
// transcription itself.
TEST(FigureTables, KnownEntries) {
  EXPECT_EQ(tika::FigureA.front().x, 3);
  EXPECT_EQ(tika::FigureA.front().y, 26);
  EXPECT_EQ(tika::FigureA.front().colour, 0);
  EXPECT_EQ(tika::FigureA.back().x, 25);
  EXPECT_EQ(tika::FigureA.back().y, 25);
  EXPECT_EQ(screen_test::GridColour(screen_test::GridA(), 10, 7), 12);
  EXPECT_EQ(screen_test::GridColour(screen_test::GridA(), 20, 14), 4);
  EXPECT_EQ(tika::FigureB.front().x, 9);
  EXPECT_EQ(tika::FigureB.front().y, 20);
  EXPECT_EQ(tika::FigureB.back().x, 24);
  EXPECT_EQ(tika::FigureB.back().y, 25);
  // FigureB has two pixels of colour 7 by its colour counts, and these are their places.
  EXPECT_EQ(screen_test::GridColour(screen_test::GridB(), 17, 7), 7);
  EXPECT_EQ(screen_test::GridColour(screen_test::GridB(), 19, 7), 7);
}

}  // namespace
