// SPDX-License-Identifier: GPL-2.0-or-later
// Console start-up, text modes and attributes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/console/text_console.h"
#include "platform/pc/interrupts.h"
#include "tests/support/virtual_pc.h"

namespace console_test {
namespace {

using testing_support::VirtualPc;

using testing_support::StartingIn;

// A text mode found at start-up is kept, with its row count; a graphics mode (12h, 13h) is
// replaced by mode 3 and also recorded as 3. For 259 the recorded value keeps the 256, while the
// BIOS mode byte holds only the low part, 3.
TEST(ConsoleStartup, StartupTextModeAndTheModeInForce) {
  struct Case {
    uint16_t startup;       // mode in force when the program starts
    uint16_t recorded;      // StartupTextMode
    uint8_t mode_in_force;  // BIOS mode after the console's start-up
    int columns, rows;
  };
  const std::vector<Case> cases{
      {0, 0, 0, 40, 25}, {1, 1, 1, 40, 25},     {2, 2, 2, 80, 25},    {3, 3, 3, 80, 25},
      {7, 7, 7, 80, 25}, {259, 259, 3, 80, 50}, {0x12, 3, 3, 80, 25}, {0x13, 3, 3, 80, 25},
  };
  for (const Case& c : cases) {
    VirtualPc pc(StartingIn(c.startup));
    con::TextConsole console(pc.machine);
    EXPECT_EQ(console.StartupTextMode(), c.recorded) << c.startup;
    EXPECT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), c.mode_in_force) << c.startup;
    EXPECT_EQ(pc.Columns(), c.columns) << c.startup;
    EXPECT_EQ(pc.Rows(), c.rows) << c.startup;
    EXPECT_TRUE(console.DirectVideo()) << c.startup;
    EXPECT_EQ(console.NormalAttr(), 0x07) << c.startup;
  }
}

// Bit 7 of an attribute is the blink bit and is dropped: 9Eh becomes 1Eh and F0h becomes 70h,
// while 4Fh has no blink and stays as it is.
TEST(ConsoleStartup, NormalAttributeIsTheCellUnderTheCursorWithoutBlink) {
  struct Case {
    uint8_t under_cursor, normal;
  };
  const std::vector<Case> cases{{0x9E, 0x1E}, {0x07, 0x07}, {0xF0, 0x70}, {0x4F, 0x4F}};
  for (const Case& c : cases) {
    VirtualPc pc;
    // Cursor at row 4, column 10 (0-based 3, 9): cell (3 * 80 + 9) * 2 = 498.
    pc.machine.memory.SetBda8(pc::bda::kCursorPos, 9);
    // The BIOS data area keeps the cursor as two 0-based bytes, the column first and the row after
    // it.
    pc.machine.memory.SetBda8(pc::bda::kCursorPos + 1, 3);
    // 499 is the attribute byte of the cell whose character is at 498.
    pc.machine.memory.Write8({pc::kTextSegmentColour, 499}, c.under_cursor);
    // The attribute is read while the console is constructed, so cursor and cell must be set up
    // before this line, on a new PC for each case.
    con::TextConsole console(pc.machine);
    EXPECT_EQ(console.NormalAttr(), c.normal) << int(c.under_cursor);
    EXPECT_EQ(console.TextAttr(), c.normal) << int(c.under_cursor);
  }
}

// The two text memories hold different attributes for the first cell, so the result tells which
// one was read.
TEST(ConsoleStartup, InMode7TheAttributeComesFromMonochromeTextMemory) {
  VirtualPc pc(StartingIn(7));
  pc.machine.memory.Write8({pc::kTextSegmentMono, 1}, 0x70);
  pc.machine.memory.Write8({pc::kTextSegmentColour, 1}, 0x1F);  // not what a mode 7 screen shows
  con::TextConsole console(pc.machine);
  EXPECT_EQ(console.NormalAttr(), 0x70);
}

// The low byte picks the mode, and one that is not a text mode gives 3. The font bit is handled
// apart from that: 113h is 100h + 13h, so the mode becomes 3 but the 50 rows remain.
TEST(SetTextMode, LowByteChoosesTheModeAnd256AddsThe8x8Font) {
  struct Case {
    uint16_t requested;
    uint8_t mode;
    int columns, rows;
  };
  const std::vector<Case> cases{
      {3, 3, 80, 25},   {1, 1, 40, 25},   {7, 7, 80, 25},    {259, 3, 80, 50},
      {256, 0, 40, 50}, {257, 1, 40, 50}, {0x12, 3, 80, 25}, {0x113, 3, 80, 50},
  };
  for (const Case& c : cases) {
    VirtualPc pc;
    con::TextConsole console(pc.machine);
    // Colour, direct video and the first cell are all moved away from their defaults first;
    // otherwise the checks below could not tell a reset from a value that was never touched.
    console.SetTextColor(14);
    console.SetDirectVideo(false);
    pc.machine.memory.Write8({pc::kTextSegmentColour, 0}, 'Z');
    console.SetTextMode(c.requested);
    EXPECT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), c.mode) << c.requested;
    EXPECT_EQ(pc.Columns(), c.columns) << c.requested;
    EXPECT_EQ(pc.Rows(), c.rows) << c.requested;
    EXPECT_EQ(pc.Char(1, 1), ' ') << c.requested << ": the screen is cleared";
    EXPECT_EQ(console.TextAttr(), 0x07) << c.requested;
    EXPECT_TRUE(console.DirectVideo()) << c.requested;
  }
}

// Bits 0 to 3 hold the text colour, bits 4 to 6 the background and bit 7 the blink. Each setter
// leaves the other's part alone: SetTextColor(20) on 1Eh gives 80h + 10h + 4 = 94h, and
// SetTextBackground(13) then changes only the middle bits to 5, giving D4h with the blink kept.
// Any text colour below 16 clears the blink.
TEST(Attributes, TextColorAndBackground) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  ASSERT_EQ(console.TextAttr(), 0x07);
  console.SetTextColor(14);  // yellow, background kept
  EXPECT_EQ(console.TextAttr(), 0x0E);
  console.SetTextBackground(1);
  EXPECT_EQ(console.TextAttr(), 0x1E);
  console.SetTextColor(20);  // 20 = 16 + 4: red, blinking
  EXPECT_EQ(console.TextAttr(), 0x94);
  console.SetTextBackground(13);  // 13 mod 8 = 5
  EXPECT_EQ(console.TextAttr(), 0xD4);
  console.SetTextColor(15);  // blink off again
  EXPECT_EQ(console.TextAttr(), 0x5F);
  console.SetTextColor(16);  // 16: black, blinking
  EXPECT_EQ(console.TextAttr(), 0xD0);
  // Brings back the attribute found at start-up, with text colour, background and blink in one
  // step.
  console.RestoreNormalAttribute();
  EXPECT_EQ(console.TextAttr(), 0x07);
}

TEST(ClearScreen, BlanksEveryCellInTheCurrentAttributeAndHomesTheCursor) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  console.WriteText("some text");
  console.WriteLine();
  console.WriteText("more");
  // Colour 15 on background 1 is 1Fh. The cells to be cleared hold text and blanks in 07h, so each
  // must get a new attribute as well as a space.
  console.SetTextColor(15);
  console.SetTextBackground(1);
  console.ClearScreen();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(pc.Char(row, col), ' ') << row << "," << col;
      ASSERT_EQ(pc.Attr(row, col), 0x1F) << row << "," << col;
    }
  EXPECT_EQ(pc.CursorRow(), 1);
  EXPECT_EQ(pc.CursorCol(), 1);
}

TEST(WaitMilliseconds, LetsExactlyThatMuchEmulatedTimePass) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  const pc::Nanos start = pc.clock.Now();
  // A wait of 0 must not move the clock at all, which is why the 300 ms below can be measured from
  // the same start.
  console.WaitMilliseconds(0);
  EXPECT_EQ(pc.clock.Now(), start);
  console.WaitMilliseconds(300);
  EXPECT_EQ(pc.clock.Now(), start + testing_support::Ms(300));
}

}  // namespace
}  // namespace console_test
