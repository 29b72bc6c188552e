// SPDX-License-Identifier: GPL-2.0-or-later
// The header panel with year and date line, and the clock panel.
#include "tika/header.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tika_screen/screen_support.h"

namespace {

using screen_test::AreaIs;
using screen_test::Config;
using screen_test::RunTika;
using screen_test::Screen;
using screen_test::TextAt;

// Checks a one-pixel ring of background around the panel, its edges, and the face in strips that
// leave out the texts. The white edges own the two shared corners, (490, 6) and (140, 46), so the
// black ones stop one pixel short.
testing::AssertionResult HeaderPanel(const Screen& s) {
  if (auto a = AreaIs(s, 140, 6, 140, 45, 0); !a) return a << " (left edge)";
  if (auto a = AreaIs(s, 140, 6, 489, 6, 0); !a) return a << " (top edge)";
  if (auto a = AreaIs(s, 490, 6, 490, 46, 15); !a) return a << " (right edge)";
  if (auto a = AreaIs(s, 140, 46, 490, 46, 15); !a) return a << " (bottom edge)";
  if (auto a = AreaIs(s, 139, 5, 491, 5, 6); !a) return a << " (above)";
  if (auto a = AreaIs(s, 139, 47, 491, 47, 6); !a) return a << " (below)";
  if (auto a = AreaIs(s, 139, 5, 139, 47, 6); !a) return a << " (left of it)";
  if (auto a = AreaIs(s, 491, 5, 491, 47, 6); !a) return a << " (right of it)";
  // Face wherever no text stands.
  if (auto a = AreaIs(s, 141, 7, 489, 13, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, 141, 14, 299, 22, 7); !a) return a << " (face)";
  // The year's four characters of 8 pixels end at column 331, so the face resumes at 332. The
  // underline in row 22 ends at 330, one pixel earlier, which is why that row has its own strip.
  if (auto a = AreaIs(s, 332, 14, 489, 21, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, 331, 22, 489, 22, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, 141, 23, 489, 33, 7); !a) return a << " (face)";
  // The date line's 40 places take 320 pixels, columns 150 to 469; the strips here and in the next
  // line are what remains on either side.
  if (auto a = AreaIs(s, 141, 34, 149, 41, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, 470, 34, 489, 41, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, 141, 42, 489, 45, 7); !a) return a << " (face)";
  return testing::AssertionSuccess();
}

// Here the dark edges own the shared corners, (634, 6) and (584, 30), the opposite of the header
// panel. Five characters from column 589 end at 628, and the face strips are laid around them.
testing::AssertionResult ClockPanel(const Screen& s, const char* text) {
  if (auto a = AreaIs(s, 584, 6, 584, 30, 8); !a) return a << " (left edge)";
  if (auto a = AreaIs(s, 584, 6, 634, 6, 8); !a) return a << " (top edge)";
  if (auto a = AreaIs(s, 634, 7, 634, 30, 15); !a) return a << " (right edge)";
  if (auto a = AreaIs(s, 585, 30, 634, 30, 15); !a) return a << " (bottom edge)";
  if (auto a = AreaIs(s, 583, 5, 635, 5, 6); !a) return a << " (above)";
  if (auto a = AreaIs(s, 583, 31, 635, 31, 6); !a) return a << " (below)";
  if (auto a = AreaIs(s, 583, 5, 583, 31, 6); !a) return a << " (left of it)";
  if (auto a = AreaIs(s, 635, 5, 635, 31, 6); !a) return a << " (right of it)";
  if (auto a = AreaIs(s, 585, 7, 633, 15, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, 585, 16, 588, 23, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, 629, 16, 633, 23, 7); !a) return a << " (face)";
  if (auto a = AreaIs(s, 585, 24, 633, 29, 7); !a) return a << " (face)";
  return TextAt(s, 589, 16, text, 0, 7);
}

// `tail` selects the year to show and `date` is the machine's day; the two are independent, so the
// year above and the year in the date line can differ.
struct HeaderCase {
  const char* tail;
  pc::DosDate date;
  const char* year;
  const char* line;  // the 40 places of the date line
};

class Header : public testing::TestWithParam<HeaderCase> {};

TEST_P(Header, YearAboveTodaysDate) {
  const HeaderCase c = GetParam();
  const auto run = RunTika(Config(c.tail, c.date), 1);
  ASSERT_EQ(run.exit_code, 0);
  // `first_pass` is a usable screen only if the loop was entered, so the test stops here rather
  // than compare an empty one.
  ASSERT_GE(run.passes, 1) << "the run never reached its main loop";
  const Screen& s = run.first_pass;
  EXPECT_TRUE(HeaderPanel(s));
  EXPECT_TRUE(TextAt(s, 300, 14, c.year, 0, 7));
  EXPECT_TRUE(AreaIs(s, 300, 22, 330, 22, 8));  // the underline
  // Checks the test's own data: a miscounted blank in a case would otherwise look like a centring
  // error in the program.
  ASSERT_EQ(std::string(c.line).size(), 40u);
  EXPECT_TRUE(TextAt(s, 150, 34, c.line, 0, 7));
}

// The tails cover an empty one, which shows the machine's own year, two digits, and four digits at
// 1901 and 2099. The last date field is 0 in each case although the expected weekdays differ, so
// the weekday has to come from the date itself.
INSTANTIATE_TEST_SUITE_P(
    Dates, Header,
    testing::Values(
        // The typical run: 1996 shown on Sunday, 5 March 1995.
        HeaderCase{"96", {1995, 3, 5, 0}, "1996", "       Sonntag, der  5. M\x84rz 1995       "},
        // The longest line, 34 characters: three blanks on each side.
        HeaderCase{"", {1995, 9, 14, 0}, "1995", "   Donnerstag, der 14. September 1995   "},
        // 25 characters: the odd blank goes to the right.
        HeaderCase{"", {1995, 5, 5, 0}, "1995", "       Freitag, der  5. Mai 1995        "},
        HeaderCase{"2099", {1995, 11, 17, 0}, "2099", "     Freitag, der 17. November 1995     "},
        HeaderCase{"1901", {1996, 1, 10, 0}, "1901", "     Mittwoch, der 10. Januar 1996      "}));

struct ClockCase {
  pc::DosTime time;
  const char* text;
};

class ClockFormat : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockFormat, DrawnInTheFirstPass) {
  const ClockCase c = GetParam();
  const auto run = RunTika(Config("", {1995, 3, 5, 0}, c.time), 1);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_GE(run.passes, 1) << "the run never reached its main loop";
  // The clock's place must still be plain background before the loop, so the clock comes from the
  // first pass and not from the setup.
  EXPECT_TRUE(AreaIs(run.before_loop, 583, 5, 635, 31, 6)) << "clock drawn before the main loop";
  EXPECT_TRUE(ClockPanel(run.first_pass, c.text));
}

// Hours below ten get a leading blank and minutes a leading zero; midnight is 0:00, not 24:00.
INSTANTIATE_TEST_SUITE_P(Times, ClockFormat,
                         testing::Values(ClockCase{{9, 4, 0, 0}, " 9:04"},
                                         ClockCase{{5, 9, 0, 0}, " 5:09"},
                                         ClockCase{{0, 0, 0, 0}, " 0:00"},
                                         ClockCase{{23, 59, 0, 0}, "23:59"},
                                         ClockCase{{12, 30, 0, 0}, "12:30"}));

// A pixel of the clock face painted over in every pass survives a pass with
// the same minute and is painted out by the pass that shows a new minute.
struct MinuteWatch {
  MinuteWatch(const char* b, const char* a, int m) : before(b), after(a), minute_before(m) {}
  const char* before;  // the clock while the minute is `minute_before`
  const char* after;   // the clock after it
  // Chooses between the two texts: while the machine's minute equals it `before` is expected,
  // otherwise `after`. A run must therefore not go beyond one change of minute.
  int minute_before;
  int passes = 0;
  int redraws = 0;
  int kept = 0;
  int last_minute = -1;
  std::string failures;

  // The order matters: read the marker left by the previous pass, check the panel, then set the
  // marker for the next pass. Pass 1 has no marker to read and counts neither as redrawn nor as
  // kept.
  void Pass(int pass, pc::Machine& m) {
    Screen s = Screen::Of(m);
    const int minute = m.Time().minute;
    const bool changed = pass == 1 || minute != last_minute;
    const std::string at = "pass " + std::to_string(pass) + ": ";
    if (pass > 1) {
      // (600, 26) lies in the face below the digits, which end at row 23, so the marker does not
      // touch the text.
      const uint8_t marker = s(600, 26);
      if (changed) {
        redraws += 1;
        if (marker != 7) failures += at + "not redrawn\n";
      } else {
        kept += 1;
        if (marker != 3) failures += at + "redrawn in the same minute\n";
        // Changes only the copy `s`, so that ClockPanel finds its face colour; the marker on the
        // real screen is left alone.
        s.pixels[26 * 640 + 600] = 7;  // the marker aside, the panel is unchanged
      }
    }
    if (auto a = ClockPanel(s, minute == minute_before ? before : after); !a) {
      failures += at + a.message() + "\n";
    }
    m.vga.SetPixel(600, 26, 3);
    last_minute = minute;
    passes = pass;
  }
};

// Starts four seconds before the minute ends. Of the 20 passes the first only sets the marker; the
// other 19 divide into one redraw and 18 without.
TEST(Clock, RedrawnOnlyWhenTheMinuteChanges) {
  MinuteWatch w{" 9:04", " 9:05", 4};
  const auto run = RunTika(Config("", {1995, 3, 5, 0}, {9, 4, 56, 0}), 20,
                           [&](int pass, pc::Machine& m) { w.Pass(pass, m); });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(w.passes, 20);
  EXPECT_EQ(w.redraws, 1);
  EXPECT_EQ(w.kept, 18);
  EXPECT_EQ(w.failures, "");
}

// The header is compared pixel by pixel with its state in pass 1, so even a redraw with a
// different date would be noticed. After the clock has gone to 0:00 the line must still name 31
// December.
TEST(Clock, MidnightKeepsTheDateLine) {
  MinuteWatch w{"23:59", " 0:00", 59};
  Screen first;
  int header_changes = 0;
  const auto run =
      RunTika(Config("", {1995, 12, 31, 0}, {23, 59, 56, 0}), 20, [&](int pass, pc::Machine& m) {
        w.Pass(pass, m);
        const Screen s = Screen::Of(m);
        if (pass == 1) first = s;
        for (int y = 6; y <= 46; ++y) {
          for (int x = 140; x <= 490; ++x) header_changes += s(x, y) != first(x, y);
        }
      });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(w.passes, 20);
  EXPECT_EQ(w.redraws, 1);
  EXPECT_EQ(w.failures, "");
  EXPECT_EQ(header_changes, 0);
  EXPECT_TRUE(HeaderPanel(run.last_graphics));
  EXPECT_TRUE(TextAt(run.last_graphics, 150, 34, "     Sonntag, der 31. Dezember 1995     ", 0, 7));
  EXPECT_TRUE(TextAt(run.last_graphics, 300, 14, "1995", 0, 7));
}

// With no pass run, UpdateClock has had no turn and the clock's place stays background to the end.
TEST(Clock, NeverDrawnWhenAKeyIsWaitingBeforeTheLoop) {
  const auto run = RunTika(Config("", {1995, 3, 5, 0}), 0);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.passes, 0);
  EXPECT_TRUE(AreaIs(run.last_graphics, 583, 5, 635, 31, 6));
  EXPECT_TRUE(run.key_left);
}

// UpdateClock on its own: the first call draws and records the minute; a call
// in the same minute touches nothing.
TEST(Clock, UpdateClockComparesWithLastMinuteShown) {
  screen_test::Context ctx(Config("", {1995, 3, 5, 0}, {5, 9, 0, 0}));
  ctx.OpenGraphics();
  // 77 is not a possible minute, so the first call finds a difference at whatever time the program
  // starts.
  EXPECT_EQ(ctx.tika.state.LastMinuteShown, 77);
  tika::UpdateClock(ctx.tika);
  EXPECT_EQ(ctx.tika.state.LastMinuteShown, 9);
  EXPECT_TRUE(TextAt(ctx.Shot(), 589, 16, " 5:09", 0, 7));

  // The marker shows whether the face was painted again: it survives the call in the same minute
  // and is gone after the next one.
  ctx.pc.machine.vga.SetPixel(600, 26, 3);
  tika::UpdateClock(ctx.tika);
  EXPECT_EQ(ctx.Shot()(600, 26), 3);

  // Pretends that the previous minute was shown last, which forces a redraw without moving the
  // machine's clock.
  ctx.tika.state.LastMinuteShown = 8;
  tika::UpdateClock(ctx.tika);
  EXPECT_EQ(ctx.Shot()(600, 26), 7);
  EXPECT_EQ(ctx.tika.state.LastMinuteShown, 9);
}

}  // namespace
