// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program, run in-process on the virtual PC.
#include "umzug/umzug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/virtual_pc.h"
#include "tests/umzug/band_model.h"

namespace {

using notice_test::CaptureScreen;
using notice_test::CompareWithModel;
using notice_test::kFrame;
using notice_test::kRetrace;
using testing_support::Ms;
using testing_support::VirtualPc;

// A run with a watch on every wait: when the marquee began, the last wait in
// mode 13h with the screen as it was then, and whether time passed later.
struct WatchedRun {
  VirtualPc pc;
  bool in_marquee = false;
  pc::Nanos marquee_start = 0;  // the first wait in mode 13h began here
  pc::Nanos last_wait = 0;      // `until` of the last wait in mode 13h
  std::vector<uint8_t> last_screen;
  int waits_in_13h = 0;
  int waits_after = 0;  // waits once the text mode is back

  explicit WatchedRun(const pc::MachineConfig& config = {}) : pc(config) {
    pc.host.SetTimeLimit(Ms(120'000));
    pc.host.SetProbe([this](pc::Machine& m, pc::Nanos until) {
      if (m.vga.display().number == 0x13) {
        if (!in_marquee) marquee_start = m.clock.Now();
        in_marquee = true;
        ++waits_in_13h;
        last_wait = until;
        last_screen = CaptureScreen(m.memory);
      } else if (in_marquee) {
        ++waits_after;
      }
    });
  }
  int Run() { return pc.Run(umzug::UmzugMain); }
  // Glyph columns drawn before the last wait (the last one not yet moved).
  int ColumnsAtLastWait() const { return int((last_wait - marquee_start) / kFrame) + 1; }
};

std::string Blanks(int n) {
  return std::string(std::size_t(n), ' ');
}

void ExpectNotice(const VirtualPc& pc, int first_row = 7) {
  const auto lines = umzug::NoticeLines();
  const int columns = pc.Columns();
  const int rows_per_line = 80 / columns;
  for (int i = 0; i < 7; ++i) {
    for (int part = 0; part < rows_per_line; ++part) {
      const int row = first_row + i * rows_per_line + part;
      EXPECT_EQ(pc.RowText(row),
                lines[std::size_t(i)].substr(std::size_t(part * columns), std::size_t(columns)))
          << "row " << row;
      for (int col = 1; col <= columns; ++col) {
        ASSERT_EQ(pc.Attr(row, col), 0x1F) << "row " << row << " col " << col;
      }
    }
  }
  const int after = first_row + 7 * rows_per_line;
  for (int row = 1; row <= pc.Rows(); ++row) {
    if (row >= first_row && row < after) continue;
    EXPECT_EQ(pc.RowText(row), Blanks(columns)) << "row " << row;
    EXPECT_EQ(pc.Attr(row, 1), 0x0F) << "row " << row;
  }
  EXPECT_EQ(pc.CursorRow(), after);
  EXPECT_EQ(pc.CursorCol(), 1);
}

TEST(Umzug, RunsTheMarqueeUntilAKeyThenShowsTheNotice) {
  WatchedRun run;
  run.pc.host.AddKey(Ms(500), 0x1E61);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.pc.machine.memory.Bda8(pc::bda::kVideoMode), 3);
  EXPECT_EQ(run.pc.Columns(), 80);
  EXPECT_EQ(run.pc.Rows(), 25);
  ExpectNotice(run.pc);
  // The fixed texts of the box, straight from the screen.
  EXPECT_EQ(run.pc.RowText(7), "   \xC9" + std::string(72, '\xCD') + "\xBB   ");
  EXPECT_EQ(run.pc.RowText(8).substr(6, 62),
            "Beachten Sie bitte die neue Anschrift bei Anfragen, Infos oder");
  EXPECT_EQ(run.pc.RowText(9).substr(6, 13), "Bestellungen:");
  EXPECT_EQ(run.pc.RowText(10).substr(21, umzug::NewAddress.Name.size()), umzug::NewAddress.Name);
  EXPECT_EQ(run.pc.RowText(11).substr(48, 4), "Tel.");
  EXPECT_EQ(run.pc.RowText(12).substr(48, 4), "oder");
  EXPECT_EQ(run.pc.RowText(13), "   \xC8" + std::string(72, '\xCD') + "\xBC   ");
  // The key that ended the marquee is gone.
  EXPECT_FALSE(run.pc.machine.keyboard.HasKey());
}

TEST(Umzug, TheBandShowsTheMessageAndStopsAtALetterBoundary) {
  WatchedRun run;
  run.pc.host.AddKey(Ms(500), 0x1E61);
  ASSERT_EQ(run.Run(), 0);
  ASSERT_TRUE(run.in_marquee);
  const int columns = run.ColumnsAtLastWait();
  EXPECT_EQ(columns % 8, 0);
  // 500 ms are 35.05 frames: the key arrives in frame 35, the test after
  // letter 5 (frames 32..39) sees it.
  EXPECT_EQ(run.marquee_start, 0u);
  EXPECT_EQ(columns, 40);
  const std::string message = notice_test::ExpectedMessage(umzug::NewAddress);
  EXPECT_EQ(CompareWithModel(run.last_screen, message, columns, columns - 1), "");
  EXPECT_EQ(run.waits_in_13h, 2 * columns - 1);
}

TEST(Umzug, DoesNotWaitAfterTheMarquee) {
  WatchedRun run;
  run.pc.host.AddKey(Ms(300), 0x1E61);
  ASSERT_EQ(run.Run(), 0);
  EXPECT_EQ(run.waits_after, 0);
  // The clock stands where the last block move was made.
  EXPECT_EQ(run.pc.machine.clock.Now(), run.last_wait);
  EXPECT_EQ(run.last_wait,
            run.marquee_start + pc::Nanos(run.ColumnsAtLastWait() - 1) * kFrame + kRetrace);
}

TEST(Umzug, AKeyWaitingAtTheStartEndsTheMarqueeAfterOneLetter) {
  WatchedRun run;
  run.pc.host.AddKey(0, 0x1C0D);  // Enter at time 0: in the buffer from the first wait on
  ASSERT_EQ(run.Run(), 0);
  EXPECT_EQ(run.ColumnsAtLastWait(), 8);
  const std::string message = notice_test::ExpectedMessage(umzug::NewAddress);
  // Before the last move the letter stands at x 304..319; it ends at 302..317.
  EXPECT_EQ(CompareWithModel(run.last_screen, message, 8, 7), "");
  ExpectNotice(run.pc);
}

TEST(Umzug, AnExtendedKeyEndsTheMarqueeAndBothCodesAreDiscarded) {
  WatchedRun run;
  run.pc.host.AddKey(Ms(200), 0x4800);  // cursor up
  EXPECT_EQ(run.Run(), 0);
  EXPECT_FALSE(run.pc.machine.keyboard.HasKey());
  ExpectNotice(run.pc);
}

TEST(Umzug, SeveralKeysAreAllDiscarded) {
  WatchedRun run;
  run.pc.host.AddKey(Ms(200), 0x1E61);
  run.pc.host.AddKey(Ms(201), 0x5000);
  run.pc.host.AddKey(Ms(202), 0x3062);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_FALSE(run.pc.machine.keyboard.HasKey());
  ExpectNotice(run.pc);
}

TEST(Umzug, CtrlCIsAnOrdinaryKey) {
  WatchedRun run;
  run.pc.host.AddKey(Ms(250), 0x2E03);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_FALSE(run.pc.machine.keyboard.HasKey());
  ExpectNotice(run.pc);
}

TEST(Umzug, CtrlBreakDuringTheMarqueeEndsWithoutTheNotice) {
  WatchedRun run;
  run.pc.host.AddCtrlBreak(Ms(300));
  EXPECT_EQ(run.Run(), 255);
  // The marquee finished its letter; the start-up text mode is back.
  EXPECT_EQ(run.ColumnsAtLastWait() % 8, 0);
  EXPECT_EQ(run.pc.machine.memory.Bda8(pc::bda::kVideoMode), 3);
  EXPECT_EQ(run.pc.RowText(1), "^C" + Blanks(78));
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(run.pc.RowText(row), Blanks(80)) << "row " << row;
  EXPECT_EQ(run.pc.Attr(1, 1), 0x07);
  EXPECT_EQ(run.pc.CursorRow(), 2);
  EXPECT_EQ(run.pc.CursorCol(), 1);
  EXPECT_FALSE(run.pc.machine.keyboard.HasKey());
}

TEST(Umzug, EndsWithoutAKeyOnlyThroughTheTimeLimit) {
  WatchedRun run;
  run.pc.host.SetTimeLimit(Ms(2000));
  EXPECT_EQ(run.Run(), 124);
  EXPECT_EQ(run.pc.machine.vga.display().number, 0x13);
}

// The text mode in force at start is the one the notice is written in; a
// graphics mode at start has been replaced by 80x25 colour text.
struct StartCase {
  uint16_t startup_mode;
  uint8_t final_mode;
  int columns;
  int rows;
  int cursor_row;  // below the box
};
class UmzugStartedIn : public ::testing::TestWithParam<StartCase> {};

TEST_P(UmzugStartedIn, ReturnsToTheStartUpTextMode) {
  const StartCase c = GetParam();
  pc::MachineConfig config;
  config.startup_mode = c.startup_mode;
  WatchedRun run(config);
  run.pc.host.AddKey(Ms(150), 0x1E61);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(run.in_marquee);
  EXPECT_EQ(run.pc.machine.memory.Bda8(pc::bda::kVideoMode), c.final_mode);
  EXPECT_EQ(run.pc.machine.vga.display().number, c.final_mode);
  EXPECT_EQ(run.pc.Columns(), c.columns);
  EXPECT_EQ(run.pc.Rows(), c.rows);
  ExpectNotice(run.pc);
  EXPECT_EQ(run.pc.CursorRow(), c.cursor_row);
}

INSTANTIATE_TEST_SUITE_P(Modes, UmzugStartedIn,
                         ::testing::Values(StartCase{3, 3, 80, 25, 14}, StartCase{2, 2, 80, 25, 14},
                                           StartCase{1, 1, 40, 25, 21}, StartCase{0, 0, 40, 25, 21},
                                           StartCase{7, 7, 80, 25, 14},
                                           StartCase{259, 3, 80, 50, 14},
                                           StartCase{0x12, 3, 80, 25, 14},
                                           StartCase{0x13, 3, 80, 25, 14}));

TEST(Umzug, AfterTheLastLetterTheMarqueeBeginsAgainAtPositionOne) {
  WatchedRun run;
  const std::string message = notice_test::ExpectedMessage(umzug::NewAddress);
  const int length = int(message.size());
  // Watch the frame in which the last column of the second round's "M"
  // (position 5) is drawn, and press a key there: that letter is the last.
  const int frame = 8 * (length + 5) - 1;
  const pc::Nanos at = pc::Nanos(frame) * kFrame;
  std::vector<uint8_t> screen;
  run.pc.host.AddAction(at + kRetrace / 2,
                        [&](pc::Machine& m) { screen = CaptureScreen(m.memory); });
  run.pc.host.AddKey(at + kRetrace, 0x1E61);
  ASSERT_EQ(run.Run(), 0);
  ASSERT_EQ(run.marquee_start, 0u);
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(CompareWithModel(screen, message, frame + 1, frame), "");
  EXPECT_EQ(run.ColumnsAtLastWait(), frame + 1);
  // Right to left: "M" at x 304..319, the blank and the three bullets of
  // position 4..1 before it, and before them the 23 trailing blanks of the
  // third line, then the last letter of Phone2.
  const auto lit = [&](int x0, int x1) {
    int n = 0;
    for (int y = 92; y <= 108; ++y)
      for (int x = x0; x <= x1; ++x) n += screen[std::size_t(y * 320 + x)] != 0;
    return n;
  };
  EXPECT_GT(lit(304, 319), 0);  // M
  EXPECT_EQ(lit(288, 303), 0);  // position 4, a blank
  EXPECT_GT(lit(240, 287), 0);  // positions 1..3, bullets
  EXPECT_EQ(lit(0, 239), 0);    // positions 184..198 of round one: blanks
  EXPECT_EQ(message.substr(std::size_t(length - 23)), Blanks(23));
}

}  // namespace
