// SPDX-License-Identifier: GPL-2.0-or-later
// WriteText and WriteLine: wrapping, scrolling, control characters, and the
// two ways to the screen (text memory or the video BIOS).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/text_console.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/output_stage.h"
#include "tests/support/virtual_pc.h"

namespace console_test {
namespace {

using testing_support::VirtualPc;

using testing_support::StartingIn;

// Both ways to the screen must follow the same rules.
class BothWays : public ::testing::TestWithParam<bool> {
 protected:
  // The fixture's members are built before SetUp runs, so the console has finished its start-up
  // when the flag is set here: true sends text to text memory, false through the BIOS. pc must
  // stay declared above console, which is constructed from pc.machine.
  void SetUp() override { console.SetDirectVideo(GetParam()); }
  VirtualPc pc;
  con::TextConsole console{pc.machine};
};

// Runs each TEST_P twice and names the runs after the flag, so a failure shows at once which way
// to the screen broke.
INSTANTIATE_TEST_SUITE_P(DirectVideo, BothWays, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// The wrap comes with the 80th character, not with the 81st: the cursor is already on row 2
// although nothing has been written there. Row 2 therefore keeps its start-up attribute 07h, while
// the written cells have 0Eh (colour 14 on background 0).
TEST_P(BothWays, EightyCharactersLeaveTheCursorInColumnOneOfTheNextRow) {
  console.SetTextColor(14);
  console.WriteText(std::string(80, 'x'));
  EXPECT_EQ(pc.CursorRow(), 2);
  EXPECT_EQ(pc.CursorCol(), 1);
  EXPECT_EQ(pc.Char(1, 1), 'x');
  EXPECT_EQ(pc.Char(1, 80), 'x');
  EXPECT_EQ(pc.Attr(1, 80), 0x0E);
  EXPECT_EQ(pc.Char(2, 1), ' ');
  EXPECT_EQ(pc.Attr(2, 1), 0x07);
}

// Row 25 ends up with "top" in 07h (columns 1 to 3) and "abc" in 17h (columns 4 to 6, background 1
// * 16 + 7). Column 7 was never written and is still 07h, which shows after the scroll that only
// the new bottom row is filled with the current attribute.
TEST_P(BothWays, LineEndOnTheLastRowWithBackgroundOneLeavesABlueBottomRow) {
  for (int i = 0; i < 24; ++i) console.WriteLine();
  ASSERT_EQ(pc.CursorRow(), 25);
  console.WriteText("top");
  console.SetTextBackground(1);
  console.WriteText("abc");
  // The cursor cannot go below row 25, so this line end scrolls the screen up by one row and
  // blanks the last one in 17h.
  console.WriteLine();
  EXPECT_EQ(pc.CursorRow(), 25);
  EXPECT_EQ(pc.CursorCol(), 1);
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(pc.Char(25, col), ' ') << col;
    EXPECT_EQ(pc.Attr(25, col), 0x17) << col;
  }
  // The old last row moved up with its colours.
  EXPECT_EQ(pc.RowText(24).substr(0, 7), "topabc ");
  EXPECT_EQ(pc.Attr(24, 1), 0x07);
  EXPECT_EQ(pc.Attr(24, 4), 0x17);
  EXPECT_EQ(pc.Attr(24, 7), 0x07);
}

TEST_P(BothWays, ControlCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::string row1;  // first columns of row 1
    int row, col;      // cursor afterwards
  };
  // Backspace only moves the cursor: in "ab\b\b\bX" the third one finds column 1 and does nothing,
  // X replaces the a, and the b stays. In "a\ab" the \a is the BEL character, so two letters are
  // shown. After a bare LF the text goes on in column 3 of row 2, which leaves the cursor in
  // column 5.
  const std::vector<Case> cases{
      {"BS at column 1 stays", "\b", "    ", 1, 1},
      {"BS goes left, not past column 1", "ab\b\b\bX", "Xb  ", 1, 2},
      {"BEL shows nothing", "a\ab", "ab  ", 1, 3},
      {"CR to column 1", "abcd\rX", "Xbcd", 1, 2},
      {"LF down, same column", "ab\ncd", "ab  ", 2, 5},
      {"CR LF", "ab\r\ncd", "ab  ", 2, 3},
  };
  for (const Case& c : cases) {
    // Blanks row 1 and homes the cursor, so that no case depends on the one before it.
    console.ClearScreen();
    console.WriteText(c.text);
    EXPECT_EQ(pc.RowText(1).substr(0, 4), c.row1) << c.what;
    EXPECT_EQ(pc.CursorRow(), c.row) << c.what;
    EXPECT_EQ(pc.CursorCol(), c.col) << c.what;
  }
}

// The 24 line ends bring the cursor to row 25 without scrolling. The 80th y then wraps on the last
// row, which scrolls at once: the full row moves to 24 and row 25 is blank before another
// character arrives.
TEST_P(BothWays, WrapAtTheEndOfTheLastRowScrolls) {
  console.WriteText("first");
  for (int i = 0; i < 24; ++i) console.WriteLine();
  console.WriteText(std::string(80, 'y'));  // fills row 25; the wrap scrolls
  EXPECT_EQ(pc.CursorRow(), 25);
  EXPECT_EQ(pc.CursorCol(), 1);
  EXPECT_EQ(pc.RowText(24), std::string(80, 'y'));
  EXPECT_EQ(pc.RowText(25), std::string(80, ' '));
  EXPECT_EQ(pc.RowText(1), std::string(80, ' '));  // "first" scrolled off
}

// Neither character leaves a mark: column 4 of row 1 is still blank, and the cursor has gone to
// column 1 and down one row.
TEST(Output, WriteLineIsCarriageReturnThenLineFeed) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  console.WriteText("abc");
  console.WriteLine();
  EXPECT_EQ(pc.CursorRow(), 2);
  EXPECT_EQ(pc.CursorCol(), 1);
  EXPECT_EQ(pc.RowText(1).substr(0, 4), "abc ");
}

TEST(Output, DirectWritesAreShownToTheHost) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  pc::OutputStage stage;
  // Scanned after the console's start-up and before the write, so that the "a" is what the stage
  // has to notice.
  stage.Scan(pc.machine);
  console.WriteText("a");
  EXPECT_TRUE(stage.Pending(pc.machine));
}

// The wrap follows the width of the mode in force: 40 characters fill row 1, and the next one
// lands in row 2, column 1.
TEST(Output, FortyColumnModeWrapsAfterColumnForty) {
  VirtualPc pc(StartingIn(1));
  con::TextConsole console(pc.machine);
  console.WriteText(std::string(40, 'a'));
  EXPECT_EQ(pc.CursorRow(), 2);
  EXPECT_EQ(pc.CursorCol(), 1);
  console.WriteText("b");
  EXPECT_EQ(pc.Char(2, 1), 'b');
  EXPECT_EQ(pc.CursorCol(), 2);
}

TEST(Output, FiftyRowModeScrollsBelowRowFifty) {
  // 259 is 256 + 3: mode 3 with the 8x8 font, which gives 50 rows.
  VirtualPc pc(StartingIn(259));
  con::TextConsole console(pc.machine);
  ASSERT_EQ(pc.Rows(), 50);
  console.WriteText("top");
  // From row 1, 49 line ends just reach row 50; the one after "end" is the first that scrolls.
  for (int i = 0; i < 49; ++i) console.WriteLine();
  EXPECT_EQ(pc.CursorRow(), 50);
  EXPECT_EQ(pc.RowText(1).substr(0, 3), "top");  // no scroll yet
  console.WriteText("end");
  console.WriteLine();
  EXPECT_EQ(pc.CursorRow(), 50);
  EXPECT_EQ(pc.RowText(1).substr(0, 3), "   ");
  EXPECT_EQ(pc.RowText(49).substr(0, 3), "end");
}

TEST(Output, Mode7WritesToMonochromeTextMemory) {
  VirtualPc pc(StartingIn(7));
  con::TextConsole console(pc.machine);
  console.WriteText("M");
  // A text cell is two bytes, the character at the even offset and its attribute after it, so
  // offsets 0 and 1 are the top left cell.
  EXPECT_EQ(pc.machine.memory.Read8({pc::kTextSegmentMono, 0}), 'M');
  EXPECT_EQ(pc.machine.memory.Read8({pc::kTextSegmentMono, 1}), 0x07);
}

TEST(Output, WithDirectVideoOffTextReachesAGraphicsScreenThroughTheBios) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  // The mode is set after the console is built, because the console's start-up would turn mode 12h
  // back into mode 3.
  pc::SetVideoMode(pc.machine, 0x12);
  const uint8_t text_memory_before = pc.machine.memory.Read8({pc::kTextSegmentColour, 0});
  console.SetDirectVideo(false);
  console.SetTextColor(14);
  console.WriteText("\xDB");  // code page 437 full block: the whole cell is set
  // Mode 12h has 8 x 16 character cells.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pc.Pixel(x, y), 14) << x << "," << y;
  // The first pixels of the cell to the right and of the cell below are still 0: the block filled
  // its own cell and no more.
  EXPECT_EQ(pc.Pixel(8, 0), 0);
  EXPECT_EQ(pc.Pixel(0, 16), 0);
  EXPECT_EQ(pc.machine.memory.Read8({pc::kTextSegmentColour, 0}), text_memory_before);
  EXPECT_EQ(pc.CursorCol(), 2);
}

// Direct video is on after start-up, so the byte goes to colour text memory at offset 0, which a
// mode 12h screen does not display. The console does not switch to the BIOS by itself.
TEST(Output, WithDirectVideoOnAGraphicsScreenShowsNothing) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  pc::SetVideoMode(pc.machine, 0x12);
  console.WriteText("\xDB");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pc.Pixel(x, y), 0);
  EXPECT_EQ(pc.machine.memory.Read8({pc::kTextSegmentColour, 0}), 0xDB);
}

}  // namespace
}  // namespace console_test
