// SPDX-License-Identifier: GPL-2.0-or-later
// The closing info box: its rows, and LeaveWithInfoBox from an open calendar
// screen.
#include "tika/info_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/tika_flow/expected_box.h"
#include "tests/tika_flow/run_trace.h"
#include "tika/flow.h"
#include "tika/palette.h"
#include "tika/settings.h"

namespace {

using tika::InfoBoxLines;
using tika_flow_test::ExpectedBoxRows;
using tika_flow_test::TikaRig;

// Index i holds box row i + 1, hence the row numbers in the messages. The width is checked apart
// from the text, so a failure tells a wrong length from wrong characters.
TEST(InfoBoxLines, NineRowsOf78CharactersAsLaidOut) {
  const auto& lines = InfoBoxLines();
  const auto expected = ExpectedBoxRows();
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(lines[i].size(), 78u) << "row " << i + 1;
    EXPECT_EQ(lines[i], expected[i]) << "row " << i + 1;
  }
}

// An odd remainder puts the extra blank on the right: the version text leaves 30 - 7 = 23 blanks,
// split into 11 and 12.
TEST(InfoBoxLines, CentredTextsHaveTheirMargins) {
  const auto& lines = InfoBoxLines();
  // "*** TIKA ***": nine blanks on each side within columns 4..33.
  EXPECT_EQ(lines[1].substr(3, 30), std::string(9, ' ') + "*** TIKA ***" + std::string(9, ' '));
  // "Ver 2.2": eleven blanks before, twelve after.
  EXPECT_EQ(lines[3].substr(3, 30), std::string(11, ' ') + "Ver 2.2" + std::string(12, ' '));
  // These margins hold only for this 17-character notice, so any other setting skips the check.
  if (std::strcmp(tika::settings::kMakerNotice, "(C) 1995 Q. Xaver") == 0) {
    // 17 characters: six blanks before, seven after.
    EXPECT_EQ(lines[5].substr(3, 30),
              std::string(6, ' ') + "(C) 1995 Q. Xaver" + std::string(7, ' '));
  }
}

// Index 33 is column 34. In code page 437 the divider starts as a tee in the top border (D1), runs
// down as a single line (B3) and ends in an upward tee (C1); the last border passes it unbroken
// (CD).
TEST(InfoBoxLines, DividerOnlyOnRows2To6) {
  const auto& lines = InfoBoxLines();
  EXPECT_EQ(lines[0][33], '\xD1');
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(lines[i][33], '\xB3') << "row " << i + 1;
  EXPECT_EQ(lines[6][33], '\xC1');
  EXPECT_EQ(lines[7][33], ' ');
  EXPECT_EQ(lines[8][33], '\xCD');
  for (const std::string& line : lines) {
    EXPECT_EQ(line.substr(0, 2), "  ");
    EXPECT_EQ(line.substr(76, 2), "  ");
  }
}

// The word may have at most 37 characters, because the remaining width 75 - 38 - size is unsigned
// and would wrap.
TEST(InfoBoxLines, TermsWordFollowsTheBlankAfterTheText) {
  const std::string& row = InfoBoxLines()[7];
  EXPECT_EQ(row.substr(25, 12), "TIKA 2.2 ist");
  EXPECT_EQ(row[37], ' ');
  const std::string word = tika::settings::kTermsWord;
  EXPECT_EQ(row.substr(38, word.size()), word);
  EXPECT_EQ(row.substr(38 + word.size(), 75 - 38 - word.size()),
            std::string(75 - 38 - word.size(), ' '));
}

// The background sits in the high nibble: 15 on 1 gives 0x1F. The last call shows that an earlier
// background of 4 is replaced, not merged.
TEST(SetTextColors, SetsForegroundThenBackground) {
  TikaRig r;
  tika::SetTextColors(r.t, 15, 1);
  EXPECT_EQ(r.console.TextAttr(), 0x1F);
  tika::SetTextColors(r.t, 14, 4);
  EXPECT_EQ(r.console.TextAttr(), 0x4E);
  tika::SetTextColors(r.t, 15, 0);
  EXPECT_EQ(r.console.TextAttr(), 0x0F);
}

TEST(LeaveWithInfoBox, FromTheCalendarScreenToTheBoxInText) {
  TikaRig r;
  pc::Machine& m = r.pc.machine;
  tika::StartGraphics(r.t, 0, 0);
  tika::SetupPalette16(r.t);
  r.graph.SetFillStyle(1, 6);
  r.graph.Bar(0, 0, 639, 479);

  std::vector<tika_flow_test::Sample> samples;
  tika_flow_test::RecordSamples(r.pc, samples);
  tika::LeaveWithInfoBox(r.t);
  r.pc.host.SetProbe(nullptr);

  EXPECT_FALSE(r.graph.open());
  EXPECT_EQ(m.memory.Bda8(pc::bda::kVideoMode), 3);
  EXPECT_EQ(r.console.TextAttr(), 0x0F);
  EXPECT_EQ(r.pc.CursorRow(), 12);
  EXPECT_EQ(r.pc.CursorCol(), 1);
  EXPECT_EQ(tika_flow_test::FirstEntries(m), tika_flow_test::DefaultDac());
  // SetupPalette16 had put the calendar's colours here, so they must be replaced by the text
  // mode's before the fade-in scales them.
  EXPECT_EQ(r.t.state.SavedDac, tika_flow_test::DefaultDac());

  const auto expected = ExpectedBoxRows();
  for (int row = 2; row <= 10; ++row) {
    EXPECT_EQ(r.pc.RowText(row), expected[row - 2] + "  ") << "row " << row;
  }

  // Fade-out on the calendar, then the empty text screen at full brightness
  // while the brightness drops to 0, then the box written while black.
  using tika_flow_test::Expected;
  using tika_flow_test::Levels;
  std::vector<Expected> want;
  Levels(want, 'G', 63, 1);
  // Black graphics show up only if something waits between the last fade step and the mode change,
  // hence optional.
  want.push_back({{'G', 0}, true});
  want.push_back({{'T', 63}, false});
  // Level 63 is missing at the end because it is written at the last retrace, with no wait after
  // it.
  Levels(want, 'T', 0, 62);
  std::vector<size_t> first;
  const auto seen = tika_flow_test::Collapse(samples, &first);
  ASSERT_TRUE(tika_flow_test::Matches(seen, want)) << tika_flow_test::Describe(seen);
  // Counted from the end, since the optional entry may shift the front: the last 64 states are T63
  // and T0..T62.
  const size_t text_full = first[seen.size() - 64];
  const size_t text_black = first[seen.size() - 63];
  for (size_t i = text_full; i < text_black; ++i) {
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(samples[i].text[row - 1], std::string(80, ' ')) << "row " << row;
    }
  }
  // The box must be complete at the first black sample, so no half-written row is ever visible.
  for (size_t i = text_black; i < samples.size(); ++i) {
    for (int row = 2; row <= 10; ++row) {
      EXPECT_EQ(samples[i].text[row - 1], expected[row - 2] + "  ") << "row " << row;
    }
  }
}

}  // namespace
