// SPDX-License-Identifier: GPL-2.0-or-later
// The twelve month panels, checked on the screens of whole runs and, for the
// weekday carried from year to year, on the operations alone.
#include "tika/panels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/pc/dos.h"
#include "platform/pc/fonts.h"
#include "tests/tika_screen/screen_support.h"

namespace {

using screen_test::AreaIs;
using screen_test::Config;
using screen_test::CountColour;
using screen_test::RunTika;
using screen_test::Screen;
using screen_test::TextAt;

struct Origin {
  int x;
  int y;
};
// Text origins of the panels of months 1..12 (index 0 unused).
constexpr std::array<Origin, 13> kOrigins = {{{0, 0},
                                              {30, 70},
                                              {230, 70},
                                              {430, 70},
                                              {30, 174},
                                              {230, 174},
                                              {430, 174},
                                              {30, 278},
                                              {230, 278},
                                              {430, 278},
                                              {30, 382},
                                              {230, 382},
                                              {430, 382}}};

struct MonthName {
  const char* name;
  int left_blanks;  // of the 20 places
};
constexpr std::array<MonthName, 13> kNames = {{{"", 0},
                                               {"Januar", 7},
                                               {"Februar", 6},
                                               {"M\x84rz", 8},
                                               {"April", 7},
                                               {"Mai", 8},
                                               {"Juni", 8},
                                               {"Juli", 8},
                                               {"August", 7},
                                               {"September", 5},
                                               {"Oktober", 6},
                                               {"November", 6},
                                               {"Dezember", 6}}};

// Weekday of each month's 1st and the month's length.
struct MonthShape {
  int first;
  int length;
};
constexpr std::array<MonthShape, 13> k1995 = {{{0, 0},
                                               {0, 31},
                                               {3, 28},
                                               {3, 31},
                                               {6, 30},
                                               {1, 31},
                                               {4, 30},
                                               {6, 31},
                                               {2, 31},
                                               {5, 30},
                                               {0, 31},
                                               {3, 30},
                                               {5, 31}}};
constexpr std::array<MonthShape, 13> k1996 = {{{0, 0},
                                               {1, 31},
                                               {4, 29},
                                               {5, 31},
                                               {1, 30},
                                               {3, 31},
                                               {6, 30},
                                               {1, 31},
                                               {4, 31},
                                               {0, 30},
                                               {2, 31},
                                               {5, 30},
                                               {0, 31}}};

// The six week rows as they stand on the screen, 22 places each (the 22nd is
// the blank that ends every drawn row): day d sits in row (first + d - 1) / 7,
// column (first + d - 1) % 7.
std::array<std::string, 6> WeekRows(MonthShape m) {
  std::array<std::string, 6> rows;
  for (auto& r : rows) r = std::string(22, ' ');
  for (int d = 1; d <= m.length; ++d) {
    const int index = m.first + d - 1;
    std::string& row = rows[size_t(index / 7)];
    const size_t at = size_t(index % 7) * 3;
    if (d >= 10) row[at + 1] = char('0' + d / 10);
    row[at + 2] = char('0' + d % 10);
  }
  return rows;
}

int RowY(int month, int r) {
  return kOrigins[size_t(month)].y + 16 + 10 * r;
}

testing::AssertionResult FrameOf(const Screen& s, int x, int y) {
  if (auto a = AreaIs(s, x, y - 8, x, y + 87, 0); !a) return a << " (left edge)";
  if (auto a = AreaIs(s, x, y - 8, x + 175, y - 8, 0); !a) return a << " (top edge)";
  if (auto a = AreaIs(s, x + 176, y - 8, x + 176, y + 88, 15); !a) return a << " (right edge)";
  if (auto a = AreaIs(s, x, y + 88, x + 176, y + 88, 15); !a) return a << " (bottom edge)";
  // Background around the panel; above the first row the walk area comes close.
  if (auto a = AreaIs(s, x - 1, y - 8, x - 1, y + 88, 6); !a) return a << " (left of it)";
  if (auto a = AreaIs(s, x + 177, y - 8, x + 177, y + 88, 6); !a) return a << " (right of it)";
  if (auto a = AreaIs(s, x - 1, y + 89, x + 177, y + 89, 6); !a) return a << " (below it)";
  if (y > 70) {
    if (auto a = AreaIs(s, x - 1, y - 9, x + 177, y - 9, 6); !a) return a << " (above it)";
  }
  // The face where no text stands: the band between name and weekday header,
  // the band below the last row, and the column before Sunday's digits.
  if (auto a = AreaIs(s, x + 1, y - 7, x + 175, y - 1, 7); !a) return a << " (face above the name)";
  if (auto a = AreaIs(s, x + 1, y + 8, x + 175, y + 13, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, x + 1, y + 84, x + 175, y + 87, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, x + 1, y - 7, x + 7, y + 87, 7); !a) return a << " (face)";
  return testing::AssertionSuccess();
}

testing::AssertionResult RowsOf(const Screen& s, int month, MonthShape shape) {
  const auto rows = WeekRows(shape);
  const int x = kOrigins[size_t(month)].x;
  for (int r = 1; r <= 6; ++r) {
    const std::string& row = rows[size_t(r - 1)];
    const int y = RowY(month, r);
    if (auto a = TextAt(s, x, y, row.substr(0, 3), 5, 7, 1); !a)
      return a << " (Sunday, row " << r << ")";
    if (auto a = AreaIs(s, x + 24, y, x + 31, y + 7, 7); !a) return a << " (row " << r << ")";
    if (auto a = TextAt(s, x + 32, y, row.substr(4), 0, 7); !a) return a << " (row " << r << ")";
    // The two pixel rows between week rows are face.
    if (auto a = AreaIs(s, x + 1, y + 8, x + 175, y + 9, 7); !a)
      return a << " (below row " << r << ")";
  }
  return testing::AssertionSuccess();
}

int ColourInPanels(const Screen& s, uint8_t c) {
  int n = 0;
  for (int m = 1; m <= 12; ++m) {
    const Origin o = kOrigins[size_t(m)];
    n += CountColour(s, o.x, o.y - 8, o.x + 176, o.y + 88, c);
  }
  return n;
}

// 1995 shown on a day of 1996, and 1996 shown on a day of 1995: no day framed.
class OtherYear : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    shown1995 = new screen_test::RunResult(RunTika(Config("1995", {1996, 1, 10, 0}), 1));
    shown1996 = new screen_test::RunResult(RunTika(Config("96", {1995, 3, 5, 0}), 1));
  }
  static void TearDownTestSuite() {
    delete shown1995;
    delete shown1996;
  }
  void SetUp() override {
    ASSERT_GE(shown1995->passes, 1) << "the 1995 run never reached its main loop";
    ASSERT_GE(shown1996->passes, 1) << "the 1996 run never reached its main loop";
  }
  static screen_test::RunResult* shown1995;
  static screen_test::RunResult* shown1996;
};
screen_test::RunResult* OtherYear::shown1995 = nullptr;
screen_test::RunResult* OtherYear::shown1996 = nullptr;

TEST_F(OtherYear, RunsEndNormally) {
  EXPECT_EQ(shown1995->exit_code, 0);
  EXPECT_EQ(shown1995->passes, 1);
  EXPECT_EQ(shown1996->exit_code, 0);
}

TEST_F(OtherYear, TwelvePanelsWithSunkenEdges) {
  for (int m = 1; m <= 12; ++m) {
    const Origin o = kOrigins[size_t(m)];
    EXPECT_TRUE(FrameOf(shown1995->first_pass, o.x, o.y)) << "month " << m;
    EXPECT_TRUE(FrameOf(shown1996->first_pass, o.x, o.y)) << "month " << m;
  }
}

TEST_F(OtherYear, MonthNamesCentredInTwentyPlaces) {
  for (int m = 1; m <= 12; ++m) {
    const Origin o = kOrigins[size_t(m)];
    const std::string name = kNames[size_t(m)].name;
    const size_t left = size_t(kNames[size_t(m)].left_blanks);
    const std::string field =
        std::string(left, ' ') + name + std::string(20 - left - name.size(), ' ');
    EXPECT_TRUE(TextAt(shown1995->first_pass, o.x + 10, o.y, field, 0, 7)) << "month " << m;
    // The name is the only text on the first line: the rest of it is face.
    EXPECT_TRUE(AreaIs(shown1995->first_pass, o.x + 1, o.y, o.x + 9, o.y + 7, 7));
    EXPECT_TRUE(AreaIs(shown1995->first_pass, o.x + 170, o.y, o.x + 175, o.y + 7, 7));
  }
}

TEST_F(OtherYear, MarchUsesCharacter84h) {
  int set_bits = 0;
  for (int row = 0; row < 8; ++row) set_bits += pc::kFont8x8[0x84 * 8 + row] != 0;
  ASSERT_GT(set_bits, 0);
  // "M", then the a-umlaut, at 8 blanks from X + 10.
  EXPECT_TRUE(TextAt(shown1995->first_pass, 430 + 10 + 64 + 8, 70, "\x84", 0, 7));
}

TEST_F(OtherYear, WeekdayHeaderInBlack) {
  for (int m = 1; m <= 12; ++m) {
    const Origin o = kOrigins[size_t(m)];
    EXPECT_TRUE(TextAt(shown1995->first_pass, o.x, o.y + 14, " SO MO DI MI DO FR SA", 0, 7, 1));
    EXPECT_TRUE(AreaIs(shown1995->first_pass, o.x + 168, o.y + 14, o.x + 175, o.y + 21, 7));
  }
}

TEST_F(OtherYear, WeekRowsOf1995) {
  for (int m = 1; m <= 12; ++m) {
    EXPECT_TRUE(RowsOf(shown1995->first_pass, m, k1995[size_t(m)])) << "month " << m;
  }
}

TEST_F(OtherYear, WeekRowsOf1996StartOnMonday) {
  for (int m = 1; m <= 12; ++m) {
    EXPECT_TRUE(RowsOf(shown1996->first_pass, m, k1996[size_t(m)])) << "month " << m;
  }
}

TEST_F(OtherYear, SixRowsInApril_JulyAndDecember1995) {
  const Screen& s = shown1995->first_pass;
  for (int m = 1; m <= 12; ++m) {
    const Origin o = kOrigins[size_t(m)];
    const int y = RowY(m, 6);
    const bool six_rows = m == 4 || m == 7 || m == 12;
    const int ink = CountColour(s, o.x + 1, y, o.x + 175, y + 7, 0) +
                    CountColour(s, o.x + 1, y, o.x + 175, y + 7, 5);
    if (six_rows) {
      EXPECT_GT(ink, 0) << "month " << m;
    } else {
      EXPECT_EQ(ink, 0) << "month " << m;
    }
  }
  // April's sixth row holds only the 30th, on a Sunday; July's the 30th and
  // 31st; December's the 31st, on a Sunday.
  EXPECT_TRUE(TextAt(s, 30, RowY(4, 6), " 30", 5, 7, 1));
  EXPECT_TRUE(TextAt(s, 30, RowY(7, 6), " 30", 5, 7, 1));
  EXPECT_TRUE(TextAt(s, 30 + 32, RowY(7, 6), "31", 0, 7));
  EXPECT_TRUE(TextAt(s, 430, RowY(12, 6), " 31", 5, 7, 1));
}

TEST_F(OtherYear, SundaysMagentaOtherDigitsBlack) {
  // Digit ink only in the two colours, and magenta only in the Sunday column.
  for (const Screen* s : {&shown1995->first_pass, &shown1996->first_pass}) {
    for (int m = 1; m <= 12; ++m) {
      const Origin o = kOrigins[size_t(m)];
      const int rows_top = o.y + 26;
      const int rows_bottom = o.y + 83;
      EXPECT_GT(CountColour(*s, o.x + 1, rows_top, o.x + 23, rows_bottom, 5), 0);
      EXPECT_EQ(CountColour(*s, o.x + 1, rows_top, o.x + 23, rows_bottom, 0), 0);
      EXPECT_EQ(CountColour(*s, o.x + 24, rows_top, o.x + 175, rows_bottom, 5), 0);
      EXPECT_GT(CountColour(*s, o.x + 24, rows_top, o.x + 175, rows_bottom, 0), 0);
    }
  }
}

TEST_F(OtherYear, NoDayFramed) {
  EXPECT_EQ(ColourInPanels(shown1995->first_pass, 4), 0);
  EXPECT_EQ(ColourInPanels(shown1996->first_pass, 4), 0);
}

TEST(Panels, February2015FillsFourRows) {
  const auto run = RunTika(Config("2015", {1995, 3, 5, 0}), 1);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_GE(run.passes, 1) << "the run never reached its main loop";
  const Screen& s = run.first_pass;
  EXPECT_TRUE(RowsOf(s, 2, {0, 28}));
  EXPECT_TRUE(TextAt(s, 30 + 200, RowY(2, 1), "  1", 5, 7, 1));
  EXPECT_TRUE(TextAt(s, 230 + 32, RowY(2, 4), "23 24 25 26 27 28 ", 0, 7));
  EXPECT_TRUE(AreaIs(s, 231, RowY(2, 5), 405, RowY(2, 6) + 9, 7));
  // January 2015 began on a Thursday, March on a Sunday.
  EXPECT_TRUE(RowsOf(s, 1, {4, 31}));
  EXPECT_TRUE(RowsOf(s, 3, {0, 31}));
}

// Today's frame: two rectangles in colour 4 around today's two digits.
struct TodayCase {
  const char* tail;
  pc::DosDate date;
  int month;
  int x, y;            // top-left of the inner rectangle
  const char* digits;  // today's two places as drawn
  bool sunday;
};

class TodayFrame : public testing::TestWithParam<TodayCase> {};

TEST_P(TodayFrame, TwoPixelsThickAroundTodaysCell) {
  const TodayCase c = GetParam();
  const auto run = RunTika(Config(c.tail, c.date), 1);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_GE(run.passes, 1) << "the run never reached its main loop";
  const Screen& s = run.first_pass;
  // Inner rectangle 23 x 11, outer 25 x 13.
  const int x1 = c.x, y1 = c.y, x2 = c.x + 22, y2 = c.y + 10;
  for (int d = 0; d <= 1; ++d) {
    EXPECT_TRUE(AreaIs(s, x1 - d, y1 - d, x2 + d, y1 - d, 4));
    EXPECT_TRUE(AreaIs(s, x1 - d, y2 + d, x2 + d, y2 + d, 4));
    EXPECT_TRUE(AreaIs(s, x1 - d, y1 - d, x1 - d, y2 + d, 4));
    EXPECT_TRUE(AreaIs(s, x2 + d, y1 - d, x2 + d, y2 + d, 4));
  }
  EXPECT_EQ(ColourInPanels(s, 4), 64 + 72);  // nothing else red in any panel
  // Inside, face around the digits; outside, face on either side.
  EXPECT_TRUE(AreaIs(s, x1 + 1, y1 + 1, x1 + 3, y2 - 1, 7));
  EXPECT_TRUE(AreaIs(s, x2 - 2, y1 + 1, x2 - 1, y2 - 1, 7));
  EXPECT_TRUE(AreaIs(s, x1 + 1, y1 + 1, x2 - 1, y1 + 1, 7));
  EXPECT_TRUE(AreaIs(s, x1 - 2, y1 - 1, x1 - 2, y2 + 1, 7));
  EXPECT_TRUE(AreaIs(s, x2 + 2, y1 - 1, x2 + 2, y2 + 1, 7));
  // Today's two digits, x1 + 4 .. x1 + 19, in their column's colour.
  EXPECT_TRUE(TextAt(s, x1 + 4, y1 + 2, c.digits, c.sunday ? 5 : 0, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Days, TodayFrame,
    testing::Values(
        // Sunday 5 March 1995: row 2, place 1 of the March panel (430, 70).
        TodayCase{"", {1995, 3, 5, 0}, 3, 434, 104, " 5", true},
        // Sunday 1 January 1995: row 1, place 1 of the January panel (30, 70).
        TodayCase{"", {1995, 1, 1, 0}, 1, 34, 94, " 1", true},
        // Friday 17 November 1995: row 3, place 16 of the November panel (230, 382).
        TodayCase{"1995", {1995, 11, 17, 0}, 11, 354, 426, "17", false},
        // Saturday 30 September 1995: row 5, place 19 of the September panel (430, 278).
        TodayCase{"95", {1995, 9, 30, 0}, 9, 578, 342, "30", false}));

TEST(Panels, TodayFramedOnlyInTodaysYear) {
  // 1996 shown on 5 March 1995 (the typical run): no frame at all.
  const auto run = RunTika(Config("1996", {1995, 3, 5, 0}), 1);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(ColourInPanels(run.first_pass, 4), 0);
}

// The weekday carried through the twelve panels ends at the next year's
// 1 January, for every year that can be shown.
TEST(Panels, WeekdayCursorEndsAtNextJanuaryFirst) {
  screen_test::Context ctx;
  ctx.OpenGraphics();
  tika::CalendarState& s = ctx.tika.state;
  s.Today = {1995, 3, 5, 0};
  for (int year = 1901; year <= 2099; ++year) {
    s.SelectedYear = uint16_t(year);
    s.MonthLength = {0,  31, uint8_t(year % 4 == 0 ? 29 : 28), 31, 30, 31, 30, 31, 31, 30, 31,
                     30, 31};
    s.WeekdayCursor = pc::DayOfWeek(uint16_t(year), 1, 1);
    tika::DrawYearGrid(ctx.tika);
    EXPECT_EQ(s.WeekdayCursor, pc::DayOfWeek(uint16_t(year + 1), 1, 1)) << year;
    EXPECT_EQ(s.PanelX, 630);
    EXPECT_EQ(s.PanelY, 70 + 4 * 104);
  }
}

TEST(Panels, WeekdayCursorKnownYears) {
  struct Case {
    uint16_t year;
    uint8_t first;
    uint8_t after;
  };
  // 1 January: 1995 Sunday, 1996 Monday, 1997 Wednesday; 2015 Thursday, 2016 Friday.
  for (const Case c : {Case{1995, 0, 1}, Case{1996, 1, 3}, Case{2015, 4, 5}}) {
    screen_test::Context ctx;
    ctx.OpenGraphics();
    tika::CalendarState& s = ctx.tika.state;
    s.SelectedYear = c.year;
    s.MonthLength = {0,  31, uint8_t(c.year % 4 == 0 ? 29 : 28), 31, 30, 31, 30, 31, 31, 30, 31,
                     30, 31};
    s.WeekdayCursor = c.first;
    tika::DrawYearGrid(ctx.tika);
    EXPECT_EQ(s.WeekdayCursor, c.after) << c.year;
  }
}

TEST(Panels, MonthPanelAdvancesCursorPastTheMonth) {
  screen_test::Context ctx;
  ctx.OpenGraphics();
  tika::CalendarState& s = ctx.tika.state;
  s.SelectedYear = 1995;
  s.MonthLength = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  s.PanelX = 230;
  s.PanelY = 174;
  s.WeekdayCursor = 6;  // April 1995
  ctx.graph.SetFillStyle(1, 6);
  ctx.graph.Bar(0, 0, 639, 479);
  tika::DrawMonthFrame(ctx.tika, 230, 174);
  tika::DrawMonthPanel(ctx.tika, 4);
  EXPECT_EQ(s.WeekdayCursor, 1);  // 1 May 1995, a Monday
  const Screen shot = ctx.Shot();
  EXPECT_TRUE(FrameOf(shot, 230, 174));
  // Drawn at (PanelX, PanelY), whatever grid place April has elsewhere.
  const auto rows = WeekRows({6, 30});
  for (int r = 1; r <= 6; ++r) {
    const std::string& row = rows[size_t(r - 1)];
    EXPECT_TRUE(TextAt(shot, 230, 174 + 16 + 10 * r, row.substr(0, 3), 5, 7, 1));
    EXPECT_TRUE(TextAt(shot, 262, 174 + 16 + 10 * r, row.substr(4), 0, 7));
  }
}

}  // namespace
