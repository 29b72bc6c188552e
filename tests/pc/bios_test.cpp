// SPDX-License-Identifier: GPL-2.0-or-later
// BIOS services of the virtual PC: mode set, palette, fonts, cursor, scrolling,
// keyboard, DOS, heap.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/pc/fonts.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/power_on.h"
#include "tests/support/virtual_pc.h"

namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

// Where each mode's CPU window starts, the offset of the last byte the mode
// shows in it, and what a cleared window holds at its first and at that byte
// (text: blank cells, a 20h in attribute 07h).
struct WindowCase {
  uint8_t mode;
  uint16_t segment;
  uint16_t last;
  uint8_t cleared_first;
  uint8_t cleared_last;
};

class ModeSet : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ModeSet, AlBit7KeepsVideoMemoryAndDoesTheRest) {
  const WindowCase c = GetParam();
  VirtualPc v;
  pc::Machine& m = v.machine;
  const pc::FarPtr first{c.segment, 0};
  const pc::FarPtr last{c.segment, c.last};
  pc::SetVideoMode(m, c.mode);
  m.memory.Write8(first, 0xA5);
  m.memory.Write8(last, 0x5A);
  m.vga.SetPaletteRegister(1, 0x3F);
  m.memory.SetBda16(pc::bda::kCursorPos, 0x0A05);

  pc::SetVideoMode(m, uint8_t(c.mode | 0x80));
  EXPECT_EQ(m.memory.Read8(first), 0xA5);
  EXPECT_EQ(m.memory.Read8(last), 0x5A);
  // The rest of the mode set happens all the same: the mode without bit 7 in
  // the data area, the cursor home, the default palette registers.
  EXPECT_EQ(m.memory.Bda8(pc::bda::kVideoMode), c.mode);
  EXPECT_EQ(m.memory.Bda16(pc::bda::kCursorPos), 0);
  EXPECT_EQ(m.vga.palette()[1], 0x01);

  pc::SetVideoMode(m, c.mode);
  EXPECT_EQ(m.memory.Read8(first), c.cleared_first);
  EXPECT_EQ(m.memory.Read8(last), c.cleared_last);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeSet,
                         ::testing::Values(WindowCase{0x01, 0xB800, 40 * 25 * 2 - 1, 0x20, 0x07},
                                           WindowCase{0x03, 0xB800, 80 * 25 * 2 - 1, 0x20, 0x07},
                                           WindowCase{0x07, 0xB000, 80 * 25 * 2 - 1, 0x20, 0x07},
                                           WindowCase{0x12, 0xA000, 640 / 8 * 480 - 1, 0, 0},
                                           WindowCase{0x13, 0xA000, 320 * 200 - 1, 0, 0}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(VideoBios, AModeTheBiosDoesNotKnowChangesNothing) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  m.memory.Write16({0xB800, 0}, 0x1F41);
  for (const uint8_t mode : {0x04, 0x0D, 0x11, 0x14, 0x84}) pc::SetVideoMode(m, mode);
  EXPECT_EQ(m.memory.Bda8(pc::bda::kVideoMode), 0x03);
  EXPECT_EQ(m.vga.display().number, 0x03);
  EXPECT_EQ(m.memory.Read16({0xB800, 0}), 0x1F41);
}

// A buffer in ordinary memory for the services that take ES:DX.
constexpr pc::FarPtr kBuffer{0x3000, 0x0010};

pc::FarPtr At(int i) {
  return {kBuffer.segment, uint16_t(kBuffer.offset + i)};
}

pc::Registers PaletteCall(uint8_t subfunction) {
  pc::Registers r;
  r.ax = uint16_t(0x1000 | subfunction);
  r.es = kBuffer.segment;
  r.dx = kBuffer.offset;
  return r;
}

TEST(PaletteServices, RegistersOneByOneAndAllAtOnce) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  const std::array<uint8_t, 16> defaults = m.vga.palette();

  // 1000h: register BL := BH, six bits of it.
  pc::Registers one = PaletteCall(0x00);
  one.bx = 0xE905;  // BH = E9h, BL = 5
  pc::Int10(m, one);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.vga.palette()[i], i == 5 ? 0x29 : defaults[i]) << i;

  // 1001h: overscan := BH.
  pc::Registers border = PaletteCall(0x01);
  border.bx = 0x2100;
  pc::Int10(m, border);
  EXPECT_EQ(m.vga.overscan(), 0x21);

  // 1002h: the sixteen registers, then the overscan, from ES:DX.
  for (int i = 0; i < 16; ++i) m.memory.Write8(At(i), uint8_t(0x3F - i));
  m.memory.Write8(At(16), 0x0C);
  pc::Registers all = PaletteCall(0x02);
  pc::Int10(m, all);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.vga.palette()[i], 0x3F - i) << i;
  EXPECT_EQ(m.vga.overscan(), 0x0C);

  // 1009h: the same seventeen bytes back to ES:DX, and nothing beyond them.
  for (int i = 0; i < 18; ++i) m.memory.Write8(At(i), 0xEE);
  m.vga.SetPaletteRegister(3, 0x15);
  pc::Registers read = PaletteCall(0x09);
  pc::Int10(m, read);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.memory.Read8(At(i)), i == 3 ? 0x15 : 0x3F - i) << i;
  EXPECT_EQ(m.memory.Read8(At(16)), 0x0C);
  EXPECT_EQ(m.memory.Read8(At(17)), 0xEE);
}

TEST(PaletteServices, DacEntriesOneByOneAndAsABlock) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  const std::array<pc::Rgb6, 256> defaults = m.vga.dac();

  // 1010h: entry BL := DH, CH, CL (red, green, blue), six bits each.
  pc::Registers one = PaletteCall(0x10);
  one.bx = 0x00C8;
  one.dx = 0xC100;  // DH: red 01h after the mask
  one.cx = 0x2A7F;  // CH: green 2Ah, CL: blue 3Fh after the mask
  pc::Int10(m, one);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(m.vga.dac()[i], (i == 200 ? pc::Rgb6{0x01, 0x2A, 0x3F} : defaults[i])) << i;

  // 1012h: CX entries from BX on, three bytes each at ES:DX, wrapping after
  // entry 255.
  const pc::Rgb6 block[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  for (int k = 0; k < 3; ++k) {
    m.memory.Write8(At(3 * k), uint8_t(block[k].red | 0x40));
    m.memory.Write8(At(3 * k + 1), uint8_t(block[k].green | 0x80));
    m.memory.Write8(At(3 * k + 2), block[k].blue);
  }
  pc::Registers many = PaletteCall(0x12);
  many.bx = 254;
  many.cx = 3;
  pc::Int10(m, many);
  EXPECT_EQ(m.vga.dac()[254], block[0]);
  EXPECT_EQ(m.vga.dac()[255], block[1]);
  EXPECT_EQ(m.vga.dac()[0], block[2]);
  EXPECT_EQ(m.vga.dac()[1], defaults[1]);
  EXPECT_EQ(m.vga.dac()[253], defaults[253]);

  // 1015h: entry BL back in DH, CH, CL; AX and BX as they were.
  pc::Registers read = PaletteCall(0x15);
  read.bx = 0x00C8;
  pc::Int10(m, read);
  EXPECT_EQ(read.dh(), 0x01);
  EXPECT_EQ(read.ch(), 0x2A);
  EXPECT_EQ(read.cl(), 0x3F);
  EXPECT_EQ(read.ax, 0x1015);
  EXPECT_EQ(read.bx, 0x00C8);
}

TEST(PaletteServices, OtherSubfunctionsChangeNothing) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  for (int i = 0; i < 17 * 3; ++i) m.memory.Write8(At(i), 0x11);
  const std::array<uint8_t, 16> palette = m.vga.palette();
  const std::array<pc::Rgb6, 256> dac = m.vga.dac();
  const uint8_t overscan = m.vga.overscan();
  for (const uint8_t subfunction : {0x03, 0x07, 0x08, 0x13, 0x17, 0x18, 0x1A}) {
    pc::Registers r = PaletteCall(subfunction);
    r.bx = 0x0101;
    r.cx = 0x0101;
    pc::Int10(m, r);
    EXPECT_EQ(m.vga.palette(), palette) << int(subfunction);
    EXPECT_EQ(m.vga.dac(), dac) << int(subfunction);
    EXPECT_EQ(m.vga.overscan(), overscan) << int(subfunction);
  }
}

TEST(VideoBios, CursorShapeCurrentModeAndFontLoad) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  // 01h sets the cursor shape; 03h gives it back with the position.
  pc::Registers shape;
  shape.ax = 0x0100;
  shape.cx = 0x2000;
  pc::Int10(m, shape);
  m.memory.SetBda16(pc::bda::kCursorPos, 0x0A05);
  pc::Registers where;
  where.ax = 0x0300;
  pc::Int10(m, where);
  EXPECT_EQ(where.cx, 0x2000);
  EXPECT_EQ(where.dx, 0x0A05);

  // 1102h, as 1112h, loads the 8x8 font: 50 rows.
  pc::Registers font;
  font.ax = 0x1102;
  pc::Int10(m, font);
  EXPECT_EQ(m.memory.Bda8(pc::bda::kRows), 49);
  EXPECT_EQ(m.memory.Bda16(pc::bda::kCharHeight), 8);
  EXPECT_EQ(m.vga.display().rows, 50);

  // 0Fh: the mode, the columns and page 0.
  pc::SetVideoMode(m, 0x13);
  pc::Registers mode;
  mode.ax = 0x0F00;
  mode.bx = 0xFFFF;
  pc::Int10(m, mode);
  EXPECT_EQ(mode.al(), 0x13);
  EXPECT_EQ(mode.ah(), 40);
  EXPECT_EQ(mode.bh(), 0);
}

TEST(VideoBios, FontInformationOfThe8x16Table) {
  VirtualPc v;
  for (const uint16_t bx : {0x0200, 0x0600}) {
    pc::Registers r;
    r.ax = 0x1130;
    r.bx = bx;
    pc::Int10(v.machine, r);
    EXPECT_EQ(r.es, pc::kRomFont8x16.segment) << bx;
    EXPECT_EQ(r.bp, pc::kRomFont8x16.offset) << bx;
    EXPECT_EQ(r.cx, 16) << bx;    // scan lines per character of the mode in force
    EXPECT_EQ(r.dl(), 24) << bx;  // rows - 1
  }
}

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

pc::Registers CharacterCall(uint8_t function, uint8_t ch, uint8_t attribute, uint16_t count) {
  pc::Registers r;
  r.set_ah(function);
  r.set_al(ch);
  r.set_bl(attribute);
  r.cx = count;
  return r;
}

TEST(VideoBios, CharactersOnTextAndGraphicsScreens) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  // Text: 09h writes character and attribute, 0Ah the character alone; the
  // cursor stays.
  m.memory.Write16({0xB800, 2 * 2}, 0x4E20);
  pc::Registers with = CharacterCall(0x09, 'x', 0x1F, 2);
  pc::Int10(m, with);
  pc::Registers alone = CharacterCall(0x0A, 'y', 0x70, 3);
  pc::Int10(m, alone);
  EXPECT_EQ(m.memory.Read16({0xB800, 0}), 0x1F79);
  EXPECT_EQ(m.memory.Read16({0xB800, 2}), 0x1F79);
  EXPECT_EQ(m.memory.Read16({0xB800, 4}), 0x4E79);
  EXPECT_EQ(m.memory.Read16({0xB800, 6}), 0x0720);
  EXPECT_EQ(v.CursorCol(), 1);

  // Mode 12h: 8x16 cells; 0Eh draws in the colour and moves on, bit 7 of the
  // colour combines by exclusive or.
  pc::SetVideoMode(m, 0x12);
  pc::Registers teletype = CharacterCall(0x0E, 0xDB, 0x0E, 0);
  pc::Int10(m, teletype);
  EXPECT_EQ(v.CursorCol(), 2);
  EXPECT_EQ(v.Pixel(0, 0), 14);
  EXPECT_EQ(v.Pixel(7, 15), 14);
  EXPECT_EQ(v.Pixel(8, 0), 0);
  EXPECT_EQ(v.Pixel(0, 16), 0);
  pc::Registers home;
  home.ax = 0x0200;
  pc::Int10(m, home);
  pc::Registers exclusive = CharacterCall(0x09, 0xDB, 0x8F, 2);
  pc::Int10(m, exclusive);
  EXPECT_EQ(v.Pixel(3, 9), 14 ^ 15);
  EXPECT_EQ(v.Pixel(11, 9), 15);

  // Mode 13h: 8x8 cells in a colour of 0..127.
  pc::SetVideoMode(m, 0x13);
  pc::Registers wide = CharacterCall(0x09, 0xDB, 0x2C, 2);
  pc::Int10(m, wide);
  EXPECT_EQ(v.Pixel13(0, 0), 0x2C);
  EXPECT_EQ(v.Pixel13(15, 7), 0x2C);
  EXPECT_EQ(v.Pixel13(16, 0), 0);
  EXPECT_EQ(v.Pixel13(0, 8), 0);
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
