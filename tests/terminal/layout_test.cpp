// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture goes: 4:3 in cells and pixels, centred, as large as the
// terminal allows; sixel pictures whole multiples above the last row.
#include "platform/terminal/layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using term::CellRect;
using term::PixelSize;
using term::TerminalSize;

// CellRect lists column, row, columns, rows. In the first case 24 rows of 16 pixels are 384 high,
// 4:3 makes that 512 wide, which is 64 columns of 8, and the 16 columns left over are halved to
// start at column 8. In the tiny case 4 rows would need 11 columns of the 10, so it falls to 3
// rows and 8 columns.
TEST(FitPicture, FourToThreeCentred) {
  struct Case {
    TerminalSize terminal;
    CellRect want;
  };
  const Case cases[] = {
      {{80, 24, {8, 16}}, {8, 0, 64, 24}},      // 512x384 pixels
      {{200, 50, {10, 20}}, {33, 0, 133, 50}},  // 1330x1000
      {{40, 50, {8, 16}}, {0, 17, 40, 15}},     // narrow: the width decides
      {{80, 24, {}}, {8, 0, 64, 24}},           // cells of unknown size: 1:2
      {{10, 5, {}}, {1, 1, 8, 3}},              // tiny, still a picture
  };
  for (const Case& c : cases) {
    EXPECT_EQ(term::FitPicture(c.terminal), c.want) << c.terminal.columns << "x" << c.terminal.rows;
  }
}

TEST(FitPicture, AlwaysFitsAndIsTheLargest) {
  for (int columns = 4; columns <= 220; columns += 7) {
    for (int rows = 2; rows <= 70; rows += 3) {
      for (const PixelSize cell : {PixelSize{8, 16}, PixelSize{10, 22}, PixelSize{7, 14}}) {
        const TerminalSize t{columns, rows, cell};
        const CellRect r = term::FitPicture(t);
        ASSERT_LE(r.column + r.columns, columns);
        ASSERT_LE(r.row + r.rows, rows);
        // The two margins may differ by one cell when the space left over is odd: 133 columns of
        // 200 at column 33 give 66 + 133 - 200 = -1.
        EXPECT_LE(std::abs(2 * r.column + r.columns - columns), 1);
        EXPECT_LE(std::abs(2 * r.row + r.rows - rows), 1);
        // 4:3 to within half a cell of width.
        const double width = r.rows * cell.height * 4.0 / 3.0;
        EXPECT_LE(std::abs(r.columns * cell.width - width), cell.width / 2.0 + 1e-9)
            << columns << "x" << rows;
        // One row more would not fit.
        if (r.rows < rows) {
          // Rounded as whole columns, since a width less than half a cell over would still fit.
          // With all rows in use there is no larger picture to try.
          EXPECT_GT(std::lround((r.rows + 1) * cell.height * 4.0 / (3.0 * cell.width)), columns);
        }
      }
    }
  }
}

// One row is kept free before centring: 960 pixels take 48 rows of 20, and 59 - 48 leaves 11, so
// the picture starts at row 5. In the last case 23 rows of 13 give 299 pixels, hence a width of
// 398 and a height of 298, both rounded down, while the 67 columns are rounded up.
TEST(FitSixel, WholeMultiplesAboveTheLastRow) {
  struct Case {
    const char* what;
    TerminalSize terminal;
    int frame_width;
    PixelSize limit;
    term::SixelPlacement want;
  };
  const Case cases[] = {
      {"large: twice 640x480", {200, 60, {10, 20}}, 640, {}, {{36, 5, 128, 48}, {1280, 960}}},
      {"xterm's limit of 720x585",
       {200, 60, {10, 20}},
       640,
       {720, 585},
       {{68, 17, 64, 24}, {640, 480}}},
      {"320x200 twice", {200, 60, {10, 20}}, 320, {720, 585}, {{68, 17, 64, 24}, {640, 480}}},
      {"720x400 text at its own width",
       {200, 60, {10, 20}},
       720,
       {1000, 1000},
       {{64, 16, 72, 27}, {720, 540}}},
      {"too small for 1x: the largest that fits",
       {80, 24, {6, 13}},
       640,
       {},
       {{6, 0, 67, 23}, {398, 298}}},
  };
  for (const Case& c : cases) {
    const auto got = term::FitSixel(c.terminal, c.frame_width, c.limit);
    // Stops the test here, because the next check dereferences the result.
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(*got, c.want) << c.what << ": " << got->cells.column << "," << got->cells.row << " "
                            << got->cells.columns << "x" << got->cells.rows << " "
                            << got->picture.width << "x" << got->picture.height;
  }
  EXPECT_FALSE(term::FitSixel({80, 24, {}}, 640, {})) << "no cell size";
}

TEST(FitSixel, NeverReachesTheLastRow) {
  for (int columns = 10; columns <= 220; columns += 9) {
    for (int rows = 2; rows <= 70; rows += 5) {
      for (const int frame_width : {320, 360, 640, 720}) {
        const TerminalSize t{columns, rows, {9, 18}};
        const auto p = term::FitSixel(t, frame_width, {});
        // Sizes with no placement are passed over; the rules below hold for a placement that is
        // given.
        if (!p) continue;
        EXPECT_LE(p->cells.row + p->cells.rows, rows - 1) << columns << "x" << rows;
        EXPECT_LE(p->picture.height, p->cells.rows * 18);
        EXPECT_LE(p->picture.width, p->cells.columns * 9);
        EXPECT_LE(p->cells.column + p->cells.columns, columns);
        EXPECT_EQ(p->picture.height, p->picture.width * 3 / 4);
        // Only a picture at least as wide as the frame must be a whole multiple; a shrunken one,
        // such as 398 for 640, cannot be.
        if (p->picture.width >= frame_width) {
          EXPECT_EQ(p->picture.width % frame_width, 0);
        }
      }
    }
  }
}

// The text keeps its own size, so an exact fit starts at 0,0 and one column or row too few gives
// no place. An odd margin rounds down: 5 spare rows put it at row 2.
TEST(FitText, CentredOrTooSmall) {
  EXPECT_EQ(term::FitText({100, 30, {}}, 80, 25), (CellRect{10, 2, 80, 25}));
  EXPECT_EQ(term::FitText({80, 25, {}}, 80, 25), (CellRect{0, 0, 80, 25}));
  EXPECT_EQ(term::FitText({80, 50, {}}, 80, 50), (CellRect{0, 0, 80, 50}));
  EXPECT_FALSE(term::FitText({79, 25, {}}, 80, 25));
  EXPECT_FALSE(term::FitText({80, 24, {}}, 80, 25));
  EXPECT_FALSE(term::FitText({10, 5, {}}, 40, 25));
}

}  // namespace
