// SPDX-License-Identifier: GPL-2.0-or-later
// PutPixel, Line, Rectangle and Bar on the 640x480 screen.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/pc/output_stage.h"
#include "tests/graphics/open_kit.h"

namespace graphics_test {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Both corners belong to the bar, so 0..639 by 0..479 is 640 x 480 = 307200 pixels. A bar that
// left out its far column or row would come up short in the count.
TEST_F(OpenKit, BarOverTheWholeScreenFillsEveryPixel) {
  kit.SetFillStyle(gfx::kSolidFill, 6);
  kit.Bar(0, 0, 639, 479);
  EXPECT_EQ(PixelsOfColour(6).size(), 640u * 480u);
}

TEST_F(OpenKit, BarTakesCornersInAnyOrderAndDrawsNoOutline) {
  kit.SetColor(5);  // the line colour must not appear
  kit.SetFillStyle(gfx::kSolidFill, 3);
  // The same 4 x 3 block named from each of its corners: top left, bottom right, top right and
  // bottom left first.
  const std::vector<std::vector<int16_t>> corner_orders{
      {10, 20, 13, 22}, {13, 22, 10, 20}, {13, 20, 10, 22}, {10, 22, 13, 20}};
  Pixels expected;
  for (int x = 10; x <= 13; ++x)
    for (int y = 20; y <= 22; ++y) expected.insert({x, y});
  for (const auto& c : corner_orders) {
    // Each round starts from a screen wiped to colour 0. Without it the pixels left by the
    // previous order would satisfy the check even if this order drew nothing.
    kit.SetFillStyle(gfx::kSolidFill, 0);
    kit.Bar(0, 0, 639, 479);
    kit.SetFillStyle(gfx::kSolidFill, 3);
    kit.Bar(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(PixelsOfColour(3), expected);
    EXPECT_TRUE(PixelsOfColour(5).empty());
  }
}

TEST_F(OpenKit, BarIsClippedToTheScreen) {
  kit.SetFillStyle(gfx::kSolidFill, 2);
  // Of x = -5..3 the columns 0..3 remain, of y = 470..600 the rows 470..479, so 40 pixels.
  // Comparing whole sets also catches a part that wrapped round to another row.
  kit.Bar(-5, 470, 3, 600);
  Pixels expected;
  for (int x = 0; x <= 3; ++x)
    for (int y = 470; y <= 479; ++y) expected.insert({x, y});
  EXPECT_EQ(PixelsOfColour(2), expected);
}

TEST_F(OpenKit, EmptyFillPaintsTheBackgroundColour) {
  kit.SetFillStyle(gfx::kSolidFill, 4);
  kit.Bar(0, 0, 9, 9);
  // The empty fill does not use the colour passed with it: the 2 x 2 square from (2, 2) to (3, 3)
  // becomes 0 rather than 4, which leaves 100 - 4 = 96 pixels.
  kit.SetFillStyle(gfx::kEmptyFill, 4);
  kit.Bar(2, 2, 3, 3);
  EXPECT_EQ(PixelsOfColour(4).size(), 100u - 4u);
  EXPECT_EQ(pc.Pixel(2, 2), 0);
}

TEST_F(OpenKit, UnknownFillPatternIsAnErrorAndKeepsTheFill) {
  kit.SetFillStyle(gfx::kSolidFill, 6);
  // The call is refused as a whole: colour 2 would be valid by itself, but the earlier colour 6
  // has to stay together with the earlier pattern.
  kit.SetFillStyle(5, 2);
  EXPECT_EQ(kit.GraphResult(), gfx::grError);
  EXPECT_EQ(kit.FillPattern(), gfx::kSolidFill);
  EXPECT_EQ(kit.FillColor(), 6);
}

TEST_F(OpenKit, PutPixelIgnoresTheDrawingColour) {
  kit.SetColor(15);
  kit.PutPixel(5, 7, 9);
  kit.PutPixel(639, 479, 12);
  kit.PutPixel(-1, 0, 3);   // off the screen: nothing
  kit.PutPixel(640, 0, 3);  // likewise
  // The extra parentheses keep the preprocessor from reading the comma inside the braces as the
  // end of a macro argument.
  EXPECT_EQ(PixelsOfColour(9), (Pixels{{5, 7}}));
  EXPECT_EQ(PixelsOfColour(12), (Pixels{{639, 479}}));
  EXPECT_TRUE(PixelsOfColour(3).empty());
  EXPECT_TRUE(PixelsOfColour(15).empty());
  EXPECT_EQ(kit.GetColor(), 15);
  EXPECT_EQ(kit.GetPixel(5, 7), 9);
}

// The expected pixels are a set, so neither the drawing order nor a pixel drawn twice matters,
// only which ones end up coloured.
struct LineCase {
  const char* what;
  int16_t x1, y1, x2, y2;
  Pixels expected;  // the pixel nearest the ideal line in every column (row when steep)
};

TEST_F(OpenKit, LineDrawsBothEndPointsAndTheNearestPixelsBetween) {
  const std::vector<LineCase> cases{
      {"single point", 5, 5, 5, 5, {{5, 5}}},
      {"horizontal, right to left", 13, 2, 10, 2, {{10, 2}, {11, 2}, {12, 2}, {13, 2}}},
      {"vertical, bottom to top", 3, 7, 3, 4, {{3, 4}, {3, 5}, {3, 6}, {3, 7}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"rising diagonal", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      // y = x / 3: 0, 0.33, 0.67, 1
      {"shallow", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"shallow reversed", 3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      // y = 2x / 7: 0, .29, .57, .86, 1.14, 1.43, 1.71, 2
      {"longer shallow",
       0,
       0,
       7,
       2,
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}}},
      // y = x / 2 has a tie at x = 1; it stays on the row of the left end, in
      // either direction.
      {"tie", 0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},
      {"tie reversed", 2, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}}},
      // x = y / 3
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"steep reversed", 1, 3, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      // x = 6 - y / 3: 6, 5.67, 5.33, 5
      {"steep leaning left", 6, 0, 5, 3, {{6, 0}, {6, 1}, {5, 2}, {5, 3}}},
      {"partly off the screen", -2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {"bottom right corner", 639, 477, 639, 479, {{639, 477}, {639, 478}, {639, 479}}},
  };
  for (const auto& c : cases) {
    // Erasing with the fill colour leaves the line colour alone, and keeps one case's pixels out
    // of the next comparison.
    kit.SetFillStyle(gfx::kSolidFill, 0);
    kit.Bar(0, 0, 639, 479);
    kit.SetColor(4);
    kit.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(PixelsOfColour(4), c.expected) << c.what;
  }
}

TEST_F(OpenKit, RectangleDrawsTheFourEdgesOnly) {
  kit.SetFillStyle(gfx::kSolidFill, 6);
  kit.Bar(0, 0, 639, 479);
  kit.SetColor(1);
  // The corners are given bottom right first; the outline must still cover x = 10..14 and y =
  // 10..12.
  kit.Rectangle(14, 12, 10, 10);
  Pixels expected;
  for (int x = 10; x <= 14; ++x) expected.insert({{x, 10}, {x, 12}});
  // The two rows above already hold the corners, so the sides add only row 11: 2 x 5 + 2 = 12
  // pixels.
  expected.insert({{10, 11}, {14, 11}});
  EXPECT_EQ(PixelsOfColour(1), expected);
  EXPECT_EQ(expected.size(), 12u);
  EXPECT_EQ(pc.Pixel(12, 11), 6);  // inside stays
}

TEST_F(OpenKit, DrawingIsShownToTheHost) {
  pc::OutputStage stage;
  // The order matters: the stage looks at the machine before the line and is asked after it, so
  // the line is the only drawing between the two calls.
  stage.Scan(pc.machine);
  kit.Line(0, 0, 5, 0);
  EXPECT_TRUE(stage.Pending(pc.machine));
}

}  // namespace
}  // namespace graphics_test
