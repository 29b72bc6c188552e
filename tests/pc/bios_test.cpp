// SPDX-License-Identifier: GPL-2.0-or-later
// BIOS services of the virtual PC: fonts, cursor, scrolling, keyboard, DOS, heap.
#include <gtest/gtest.h>

#include "platform/pc/fonts.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/power_on.h"
#include "tests/support/virtual_pc.h"

namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

TEST(VideoBios, The8x8TableIsContiguousAtTheFontInformationAddresses) {
  VirtualPc v;
  pc::Registers low;
  low.ax = 0x1130;
  low.bx = 0x0300;
  pc::Int10(v.machine, low);
  pc::Registers high;
  high.ax = 0x1130;
  high.bx = 0x0400;
  pc::Int10(v.machine, high);
  EXPECT_EQ(high.es, low.es);
  EXPECT_EQ(high.bp, low.bp + 1024);
  // Every code's glyph at the low address + code x 8, as the font table has it.
  for (int code : {0x00, 0x41, 0x7F, 0x84, 0xF9, 0xFF}) {
    for (int row = 0; row < 8; ++row) {
      const pc::FarPtr p{low.es, uint16_t(low.bp + code * 8 + row)};
      EXPECT_EQ(v.machine.memory.Read8(p), pc::kFont8x8[code * 8 + row]) << code << " " << row;
    }
  }
  // The letter A of an 8x8 PC font: a rounded top and a crossbar.
  EXPECT_EQ(pc::kFont8x8[0x41 * 8 + 7], 0x00);
  EXPECT_NE(pc::kFont8x8[0x41 * 8 + 3], 0x00);
  // The ROM cannot be overwritten.
  v.machine.memory.Write8({low.es, uint16_t(low.bp + 0x41 * 8)}, 0xAA);
  EXPECT_EQ(v.machine.memory.Read8({low.es, uint16_t(low.bp + 0x41 * 8)}), pc::kFont8x8[0x41 * 8]);
}

TEST(VideoBios, FontsKeepTheCodePage437Exceptions) {
  // Cent, yen and the right guillemet are not blank in the 8x8 table.
  for (int code : {0x9B, 0x9D, 0xAF}) {
    int bits = 0;
    for (int row = 0; row < 8; ++row) bits += pc::kFont8x8[code * 8 + row] != 0;
    EXPECT_GT(bits, 2) << code;
  }
}

TEST(VideoBios, ScrollUpFillsTheNewRowWithTheGivenAttribute) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  m.memory.Write16({0xB800, uint16_t((1 * 80 + 3) * 2)}, 0x0758);  // 'X' on row 2
  pc::Registers r;
  r.ax = 0x0601;
  r.bx = 0x1700;
  r.cx = 0x0000;
  r.dx = 0x184F;
  pc::Int10(m, r);
  EXPECT_EQ(m.memory.Read16({0xB800, uint16_t(3 * 2)}), 0x0758);  // moved to row 1
  for (int col = 0; col < 80; ++col)
    EXPECT_EQ(m.memory.Read16({0xB800, uint16_t((24 * 80 + col) * 2)}), 0x1720) << col;
}

TEST(VideoBios, TeletypeWrapsAndScrollsAtTheBottom) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  pc::Registers cur;
  cur.ax = 0x0200;
  cur.dx = 0x184F;  // row 25, column 80
  pc::Int10(m, cur);
  pc::Registers tt;
  tt.ax = 0x0E41;
  pc::Int10(m, tt);
  EXPECT_EQ(m.memory.Read8({0xB800, uint16_t((23 * 80 + 79) * 2)}), 'A');  // scrolled up one row
  EXPECT_EQ(v.CursorRow(), 25);
  EXPECT_EQ(v.CursorCol(), 1);
}

TEST(KeyboardBios, BufferHoldsFifteenKeysAndDropsTheNext) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.keyboard.Press(uint16_t(0x1E61 + i)));
  EXPECT_FALSE(m.keyboard.Press(0x2C7A));
  EXPECT_EQ(m.keyboard.Count(), 15);
  for (int i = 0; i < 15; ++i) {
    pc::Registers r;
    r.ax = 0x0100;
    pc::Int16(m, r);
    ASSERT_FALSE(r.zero);
    r.ax = 0x0000;
    pc::Int16(m, r);
    EXPECT_EQ(r.ax, 0x1E61 + i);
  }
  pc::Registers r;
  r.ax = 0x0100;
  pc::Int16(m, r);
  EXPECT_TRUE(r.zero);
}

TEST(KeyboardBios, ReadWaitsUntilAKeyArrives) {
  VirtualPc v;
  v.host.AddKey(Ms(1234), 0x4800);
  pc::Registers r;
  r.ax = 0x0000;
  pc::Int16(v.machine, r);
  EXPECT_EQ(r.ax, 0x4800);
  EXPECT_EQ(v.machine.clock.Now(), Ms(1234));  // woken by the key, not by a poll interval
}

TEST(KeyboardBios, CtrlBreakRunsTheHookAndStoresAnEmptyKey) {
  VirtualPc v;
  int hooks = 0;
  v.machine.keyboard.SetBreakHook([&] { ++hooks; });
  v.machine.keyboard.CtrlBreak();
  EXPECT_EQ(hooks, 1);
  ASSERT_TRUE(v.machine.keyboard.HasKey());
  EXPECT_EQ(v.machine.keyboard.Peek(), 0x0000);
}

TEST(Dos, DateAndTimeRunOnFromThePowerOnValues) {
  pc::MachineConfig cfg;
  cfg.date = {1995, 12, 31, 0};
  cfg.time = {23, 59, 30, 0};
  VirtualPc v(cfg);
  pc::Registers d;
  d.ax = 0x2A00;
  pc::Int21(v.machine, d);
  EXPECT_EQ(d.cx, 1995);
  EXPECT_EQ(d.dh(), 12);
  EXPECT_EQ(d.dl(), 31);
  EXPECT_EQ(d.al(), 0);  // Sunday
  v.machine.WaitMilliseconds(45'250);
  pc::Registers t;
  t.ax = 0x2C00;
  pc::Int21(v.machine, t);
  EXPECT_EQ(t.ch(), 0);
  EXPECT_EQ(t.cl(), 0);
  EXPECT_EQ(t.dh(), 15);
  EXPECT_EQ(t.dl(), 25);
  pc::Int21(v.machine, d);
  EXPECT_EQ(d.cx, 1996);
  EXPECT_EQ(d.dh(), 1);
  EXPECT_EQ(d.dl(), 1);
  EXPECT_EQ(d.al(), 1);  // Monday
  // The BIOS timer tick counts from midnight at 18.2 Hz.
  EXPECT_EQ(v.machine.memory.Read32({0x40, 0x6C}), 277u);  // 15.25 s x 18.2065 Hz
}

TEST(Dos, WeekdaysOfKnownDates) {
  struct Case {
    uint16_t y;
    uint8_t m, d, w;
  };
  for (const Case c :
       {Case{1901, 1, 1, 2}, Case{1995, 3, 5, 0}, Case{1995, 11, 17, 5}, Case{2000, 1, 1, 6},
        Case{2000, 2, 29, 2}, Case{2099, 12, 31, 4}, Case{1980, 1, 1, 2}})
    EXPECT_EQ(pc::DayOfWeek(c.y, c.m, c.d), c.w) << c.y << "-" << int(c.m) << "-" << int(c.d);
}

TEST(Dos, CommandTailSplitsOnControlBytesAndBlanks) {
  EXPECT_EQ(pc::SplitCommandTail("  96\t1997 \x01x"),
            (std::vector<std::string>{"96", "1997", "x"}));
  EXPECT_EQ(pc::SplitCommandTail("\xE4\x84"), (std::vector<std::string>{"\xE4\x84"}));
  EXPECT_TRUE(pc::SplitCommandTail(" \t ").empty());
}

void AllocateTooMuch(pc::Machine& m) {
  m.heap.Allocate(800);
  m.heap.Allocate(800);
}

TEST(Heap, ExhaustionEndsTheProgramWith203) {
  pc::MachineConfig cfg;
  cfg.heap_bytes = 1000;
  VirtualPc v(cfg);
  EXPECT_EQ(v.Run(AllocateTooMuch), 203);
  EXPECT_EQ(v.machine.heap.used(), 800u);
}

TEST(Heap, BlocksAreDistinctParagraphs) {
  VirtualPc v;
  const pc::FarPtr a = v.machine.heap.Allocate(33);
  const pc::FarPtr b = v.machine.heap.Allocate(1);
  EXPECT_EQ(a.offset, 0);
  EXPECT_EQ(b.Linear() - a.Linear(), 48u);
  EXPECT_GE(a.Linear(), 0x20000u);
}

}  // namespace
