// SPDX-License-Identifier: GPL-2.0-or-later
// KeyWaiting, ReadKeyCode and the Ctrl-Break stop.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/console/text_console.h"
#include "platform/pc/interrupts.h"
#include "tests/support/virtual_pc.h"

namespace console_test {
namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

TEST(Keys, AnOrdinaryKeyGivesItsCharacter) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  EXPECT_FALSE(console.KeyWaiting());
  // The high byte is the scan code, the low byte the character: 0x1E61 reads back as 0x61, in one
  // read.
  pc.machine.keyboard.Press(0x1E61);  // 'a'
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_TRUE(console.KeyWaiting()) << "testing consumes nothing";
  EXPECT_EQ(console.ReadKeyCode(), 0x61);
  EXPECT_FALSE(console.KeyWaiting());
}

// The console owns the break hook only while it lives: a second console
// inside the first, gone again, leaves the first one's hook in place.
TEST(Keys, TheConsolePutsBackTheBreakHookItReplaced) {
  VirtualPc pc;
  int outer_breaks = 0;
  // The test's own hook goes in before either console, so its count tells whether a break reached
  // a console or fell through to what was there before.
  pc.machine.keyboard.SetBreakHook([&outer_breaks] { ++outer_breaks; });
  {
    con::TextConsole first(pc.machine);
    { con::TextConsole second(pc.machine); }
    pc.machine.keyboard.CtrlBreak();
    EXPECT_TRUE(first.BreakPending());
    EXPECT_EQ(outer_breaks, 0);
  }
  // With both consoles gone the test's hook must be back. Each console restores what it found, so
  // they have to be destroyed in the reverse order of their making, as the nested scopes do here.
  pc.machine.keyboard.CtrlBreak();
  EXPECT_EQ(outer_breaks, 1);
}

TEST(Keys, AnExtendedKeyGivesZeroThenItsScanCode) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  pc.machine.keyboard.Press(0x4800);  // Up
  pc.machine.keyboard.Press(0x1C0D);  // Enter
  EXPECT_EQ(console.ReadKeyCode(), 0x00);
  // Up left the buffer at the first read; its scan code 0x48 is now owed by the console and must
  // come out before Enter.
  EXPECT_EQ(pc.machine.keyboard.Count(), 1) << "only Enter is left in the buffer";
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKeyCode(), 0x48);
  EXPECT_EQ(console.ReadKeyCode(), 0x0D);
  EXPECT_FALSE(console.KeyWaiting());
}

TEST(Keys, AnOwedScanCodeIsWaitingEvenWithAnEmptyBuffer) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  pc.machine.keyboard.Press(0x3B00);  // F1
  EXPECT_EQ(console.ReadKeyCode(), 0x00);
  EXPECT_FALSE(pc.machine.keyboard.HasKey());
  // KeyWaiting has to count the owed scan code as well as the buffer, or a caller that tests
  // before each read would lose the second half of F1.
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKeyCode(), 0x3B);
  EXPECT_FALSE(console.KeyWaiting());
}

TEST(Keys, AFullBufferDropsTheSixteenthKey) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  // The codes run from 0x1061 ('a') to 0x1070 ('p'). No low byte is zero, so each key stored gives
  // exactly one read, and the missing 'p' shows that the newest key is dropped, not the oldest.
  for (int i = 0; i < 16; ++i) pc.machine.keyboard.Press(uint16_t(0x1000 + 'a' + i));
  std::vector<uint8_t> read;
  while (console.KeyWaiting()) read.push_back(console.ReadKeyCode());
  std::vector<uint8_t> expected;
  for (char c = 'a'; c <= 'o'; ++c) expected.push_back(uint8_t(c));  // 15 keys
  EXPECT_EQ(read, expected);
}

TEST(Keys, ReadKeyCodeWaitsForAKey) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  // The key is due at 700 ms of the virtual clock, so the buffer is empty when the read starts and
  // the read itself must let time pass.
  pc.host.AddKey(Ms(700), 0x2C7A);  // 'z'
  EXPECT_EQ(console.ReadKeyCode(), 0x7A);
  EXPECT_GE(pc.clock.Now(), Ms(700));
}

// Tiny programs for the Ctrl-Break stop. They leave a mark in program data
// memory at each step they get through.
constexpr pc::FarPtr kMark{pc::kProgramDataSegment, 0};

// Mark 1 means the wait was got through, mark 2 that the second write returned.
void WriteWaitWrite(pc::Machine& m) {
  con::TextConsole console(m);
  console.WriteText("A");
  m.WaitMilliseconds(100);
  m.memory.Write8(kMark, 1);
  console.WriteText("B");
  m.memory.Write8(kMark, 2);
}

// Mark 1 is left only if KeyWaiting said true, mark 2 only if the write after it returned.
void WaitTestThenWrite(pc::Machine& m) {
  con::TextConsole console(m);
  m.WaitMilliseconds(100);
  if (console.KeyWaiting()) m.memory.Write8(kMark, 1);
  console.WriteText("x");
  m.memory.Write8(kMark, 2);
}

void WaitThenWriteLine(pc::Machine& m) {
  con::TextConsole console(m);
  m.WaitMilliseconds(100);
  console.WriteLine();
  m.memory.Write8(kMark, 2);
}

// The read starts at once, so a break at 50 ms arrives while it is waiting.
void ReadWhileWaiting(pc::Machine& m) {
  con::TextConsole console(m);
  console.ReadKeyCode();
  m.memory.Write8(kMark, 2);
}

// Here a break at 50 ms is already pending when the read starts.
void WaitThenRead(pc::Machine& m) {
  con::TextConsole console(m);
  m.WaitMilliseconds(100);
  console.ReadKeyCode();
  m.memory.Write8(kMark, 2);
}

TEST(CtrlBreak, EndsTheProgramAtTheNextWriteWithCaretC) {
  VirtualPc pc;
  pc.host.AddKey(Ms(10), 0x1E61);  // a key typed before: emptied with the buffer
  pc.host.AddCtrlBreak(Ms(50));
  // The break at 50 ms falls inside the 100 ms wait, which still runs to its end; the stop comes
  // at the write of "B".
  EXPECT_EQ(pc.Run(WriteWaitWrite), 255);
  EXPECT_EQ(pc.machine.memory.Read8(kMark), 1) << "the program got to the second write";
  EXPECT_EQ(pc.RowText(1).substr(0, 4), "A^C ");  // "B" never written
  EXPECT_EQ(pc.CursorRow(), 2);
  EXPECT_EQ(pc.CursorCol(), 1);
  EXPECT_FALSE(pc.machine.keyboard.HasKey());
}

TEST(CtrlBreak, KeyWaitingSeesTheEmptyKeyCodeButDoesNotStop) {
  VirtualPc pc;
  pc.host.AddCtrlBreak(Ms(50));
  EXPECT_EQ(pc.Run(WaitTestThenWrite), 255);
  // No key was typed, so what KeyWaiting saw is the code the break itself stored.
  EXPECT_EQ(pc.machine.memory.Read8(kMark), 1);
  EXPECT_EQ(pc.RowText(1).substr(0, 3), "^C ");
}

TEST(CtrlBreak, WriteLineStopsToo) {
  VirtualPc pc;
  pc.host.AddCtrlBreak(Ms(50));
  EXPECT_EQ(pc.Run(WaitThenWriteLine), 255);
  EXPECT_EQ(pc.machine.memory.Read8(kMark), 0);
  EXPECT_EQ(pc.RowText(1).substr(0, 3), "^C ");
  EXPECT_EQ(pc.CursorRow(), 2);
}

TEST(CtrlBreak, ReadKeyCodeStopsWhenTheBreakComesBeforeOrDuringTheWait) {
  for (auto entry : {WaitThenRead, ReadWhileWaiting}) {
    VirtualPc pc;
    pc.host.AddCtrlBreak(Ms(50));
    EXPECT_EQ(pc.Run(entry), 255);
    EXPECT_EQ(pc.machine.memory.Read8(kMark), 0);
    EXPECT_EQ(pc.RowText(1).substr(0, 3), "^C ");
    EXPECT_FALSE(pc.machine.keyboard.HasKey());
  }
}

TEST(CtrlBreak, TheStopWritesOnAGraphicsScreenThroughTheBios) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  pc::SetVideoMode(pc.machine, 0x12);
  console.SetDirectVideo(false);
  pc.machine.keyboard.CtrlBreak();
  EXPECT_TRUE(console.BreakPending());
  // This runs outside pc.Run, so the exception that ends a program reaches the test and is caught
  // here.
  try {
    console.WriteText("never");
    ADD_FAILURE() << "the write should have ended the program";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  int lit = 0;
  // Sixteen pixels each way cover two cells 8 wide and 16 high; on a graphics screen the text can
  // be checked only by its pixels.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) lit += pc.Pixel(x, y) != 0;
  EXPECT_GT(lit, 0) << "\"^C\" is drawn in the first two cells";
  EXPECT_EQ(pc.CursorRow(), 2);
  // The stop uses up the break, so a later write would not end the program again.
  EXPECT_FALSE(console.BreakPending());
}

TEST(CtrlBreak, TheHookFollowsTheConsoleThatIsAlive) {
  VirtualPc pc;
  auto first = std::make_unique<con::TextConsole>(pc.machine);
  first.reset();
  // A hook left behind would now write into freed memory (a sanitizer build
  // reports it); the key is stored all the same.
  pc.machine.keyboard.CtrlBreak();
  EXPECT_EQ(pc.machine.keyboard.Count(), 1);
  con::TextConsole second(pc.machine);
  // A break made before this console existed is not its own, although that break left a key in the
  // buffer.
  EXPECT_FALSE(second.BreakPending());
  pc.machine.keyboard.CtrlBreak();
  EXPECT_TRUE(second.BreakPending());
}

}  // namespace
}  // namespace console_test
