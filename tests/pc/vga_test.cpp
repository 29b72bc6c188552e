// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA model: DAC ports and intensities, retrace timing, default palettes
// after mode sets.
#include <gtest/gtest.h>

#include "platform/pc/interrupts.h"
#include "tests/support/virtual_pc.h"

namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

// Port 3C8h sets the entry to write and 3C7h the entry to read. Data then passes through 3C9h as
// red, green, blue, and the index moves on after the third transfer.
TEST(VgaDac, WritesAndReadsThroughPortsWithAutoIncrement) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  m.Out(0x3C8, 10);
  const uint8_t values[] = {1, 2,    3,    4,   5,
                            6, 0x7F, 0x40, 0x3F};  // three entries; bit 6 and 7 dropped
  for (uint8_t x : values) m.Out(0x3C9, x);
  EXPECT_EQ(m.vga.dac()[10], (pc::Rgb6{1, 2, 3}));
  EXPECT_EQ(m.vga.dac()[11], (pc::Rgb6{4, 5, 6}));
  // Only the low six bits are kept: 7Fh is stored as 3Fh and 40h as 0.
  EXPECT_EQ(m.vga.dac()[12], (pc::Rgb6{0x3F, 0x00, 0x3F}));

  m.Out(0x3C7, 11);
  EXPECT_EQ(m.In(0x3C9), 4);
  EXPECT_EQ(m.In(0x3C9), 5);
  EXPECT_EQ(m.In(0x3C9), 6);
  EXPECT_EQ(m.In(0x3C9), 0x3F);  // entry 12 follows without a new index
  // A new index restarts the three-transfer sequence.
  m.Out(0x3C7, 10);
  // The previous read stopped after the red of entry 12. If the component count were not reset,
  // this would return 2, the green of entry 10.
  EXPECT_EQ(m.In(0x3C9), 1);
  m.Out(0x3C8, 255);
  for (uint8_t x : {7, 8, 9, 10, 11, 12}) m.Out(0x3C9, x);
  EXPECT_EQ(m.vga.dac()[255], (pc::Rgb6{7, 8, 9}));
  EXPECT_EQ(m.vga.dac()[0], (pc::Rgb6{10, 11, 12}));  // the index wraps to 0
}

TEST(VgaDac, SixBitValuesShowAsTheirEightBitIntensities) {
  struct Case {
    uint8_t six, eight;
  };
  // The pairs fit v * 4 + v / 16 in whole numbers: 16 gives 64 + 1 = 65. Scaling by 255/63 would
  // differ, since 15 rounds to 61 and 62 truncates to 250.
  for (const Case c : {Case{0, 0}, Case{1, 4}, Case{15, 60}, Case{16, 65}, Case{21, 85},
                       Case{42, 170}, Case{62, 251}, Case{63, 255}})
    EXPECT_EQ(pc::Expand6(c.six), c.eight) << int(c.six);
}

struct RetraceCase {
  uint8_t mode;
  pc::Nanos frame;
};

class Retrace : public ::testing::TestWithParam<RetraceCase> {};

TEST_P(Retrace, EdgesFollowTheModesRefreshRate) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  pc::SetVideoMode(m, GetParam().mode);
  // The mode set starts a retrace at this instant, so the times below are measured from here.
  const pc::Nanos start = m.clock.Now();
  const pc::Nanos frame = GetParam().frame;
  // Right after the mode set a retrace is in progress, with bit 3 and bit 0
  // (display disabled) set; it ends 2 lines later.
  EXPECT_EQ(m.In(0x3DA), 0x09);
  m.PollRetraceUntil(false);
  // Two scan lines of about 31.78 microseconds each.
  EXPECT_EQ(m.clock.Now() - start, 63'555u);
  EXPECT_EQ(m.In(0x3DA), 0x00);
  // Each further start of a retrace is one frame after the previous one.
  for (int k = 1; k <= 3; ++k) {
    m.PollRetraceUntil(true);
    // Compared exactly, so a rounding error that builds up from frame to frame would show.
    EXPECT_EQ(m.clock.Now() - start, k * frame);
    EXPECT_TRUE(m.In(0x3DA) & 0x08);
    m.PollRetraceUntil(true);  // already set: returns at once
    EXPECT_EQ(m.clock.Now() - start, k * frame);
    // Leaves the retrace again; otherwise the next wait for a set bit would return at once and the
    // clock would stay at frame k.
    m.PollRetraceUntil(false);
  }
  // 60 frames last about a second at 59.94 Hz and about 0.856 s at 70.09 Hz.
  for (int k = 4; k <= 60; ++k) {
    m.PollRetraceUntil(true);
    m.PollRetraceUntil(false);
  }
  // The clock now stands at the end of the 60th retrace, two lines past its start. Taking those
  // 63,555 ns off leaves exactly 60 frames.
  const double hz = 1e9 / (double(m.clock.Now() - start - 63'555) / 60.0);
  EXPECT_NEAR(hz, GetParam().mode == 0x12 ? 59.94 : 70.09, 0.01);
}

// At that line time a frame is 525 lines in mode 12h and 449 in the other two. The test names
// carry the mode in decimal, so 12h appears as Mode18.
INSTANTIATE_TEST_SUITE_P(Modes, Retrace,
                         ::testing::Values(RetraceCase{0x12, 16'683'217},
                                           RetraceCase{0x03, 14'268'123},
                                           RetraceCase{0x13, 14'268'123}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(VgaDefaults, TextModesAndMode12hLoadTheEgaPalette) {
  // Attribute colour 6 selects DAC entry 14h, and colours 8 to 15 select 38h to 3Fh, so the
  // register values are not simply their own numbers.
  const uint8_t expected_regs[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (uint8_t mode : {0x00, 0x01, 0x02, 0x03, 0x07, 0x12}) {
    VirtualPc v;
    pc::Machine& m = v.machine;
    pc::SetVideoMode(m, 0x13);  // leave a different palette behind first
    // Entry 0 is made grey as well, so that the black expected below can only come from the second
    // mode set.
    m.Out(0x3C8, 0);
    for (int i = 0; i < 3; ++i) m.Out(0x3C9, 33);
    pc::SetVideoMode(m, mode);
    SCOPED_TRACE(int(mode));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.vga.palette()[i], expected_regs[i]);
    EXPECT_EQ(m.vga.overscan(), 0);
    // In the entry number, bits 0 to 2 add 42 to blue, green and red, and bits 3 to 5 add 21 to
    // the same three. 14h has bits 2 and 4 set: red 42, green 21.
    const auto& dac = m.vga.dac();
    EXPECT_EQ(dac[0], (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(dac[1], (pc::Rgb6{0, 0, 42}));
    EXPECT_EQ(dac[7], (pc::Rgb6{42, 42, 42}));
    EXPECT_EQ(dac[0x14], (pc::Rgb6{42, 21, 0}));  // brown
    EXPECT_EQ(dac[0x38], (pc::Rgb6{21, 21, 21}));
    EXPECT_EQ(dac[0x39], (pc::Rgb6{21, 21, 63}));
    EXPECT_EQ(dac[0x3F], (pc::Rgb6{63, 63, 63}));
    EXPECT_EQ(dac[0x2A], (pc::Rgb6{21, 42, 21}));  // bits 1, 3, 5
  }
}

TEST(VgaDefaults, Mode13hLoadsTheStandard256ColourTable) {
  VirtualPc v;
  pc::Machine& m = v.machine;
  pc::SetVideoMode(m, 0x13);
  // Here each register holds its own number, unlike in the text modes.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.vga.palette()[i], i);
  const auto& dac = m.vga.dac();
  // The sixteen colours lie directly at entries 0 to 15, so brown is at 6 and not at 14h.
  const pc::Rgb6 sixteen[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dac[i], sixteen[i]) << i;
  const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dac[16 + i], (pc::Rgb6{greys[i], greys[i], greys[i]}));
  // Landmarks of the hue table: pure blue, red, yellow, green of each group.
  EXPECT_EQ(dac[32], (pc::Rgb6{0, 0, 63}));
  EXPECT_EQ(dac[40], (pc::Rgb6{63, 0, 0}));
  EXPECT_EQ(dac[44], (pc::Rgb6{63, 63, 0}));
  EXPECT_EQ(dac[48], (pc::Rgb6{0, 63, 0}));
  EXPECT_EQ(dac[55], (pc::Rgb6{0, 16, 63}));
  // The hues run in groups of 24, so the same blue returns paler at 32 + 24 = 56 and at 80. The
  // darker sets of three groups begin at 32 + 72 = 104 and at 176.
  EXPECT_EQ(dac[56], (pc::Rgb6{31, 31, 63}));
  EXPECT_EQ(dac[80], (pc::Rgb6{45, 45, 63}));
  EXPECT_EQ(dac[104], (pc::Rgb6{0, 0, 28}));
  EXPECT_EQ(dac[176], (pc::Rgb6{0, 0, 16}));
  EXPECT_EQ(dac[247], (pc::Rgb6{11, 12, 16}));
  // Nine groups of 24 from entry 32 end at 247; the last eight entries stay black.
  for (int i = 248; i < 256; ++i) EXPECT_EQ(dac[i], (pc::Rgb6{})) << i;
}

TEST(VgaDefaults, ModeSetClearsVideoMemoryAndUpdatesTheBiosDataArea) {
  struct Case {
    uint8_t mode;
    uint16_t columns;
    uint8_t rows_minus_one;
  };
  for (const Case c :
       {Case{0x01, 40, 24}, Case{0x03, 80, 24}, Case{0x12, 80, 29}, Case{0x13, 40, 24}}) {
    VirtualPc v;
    pc::Machine& m = v.machine;
    // Memory is dirtied before the mode set, so that the values read afterwards prove it was
    // cleared.
    m.memory.Write16({0xB800, 0}, 0x1F41);
    m.memory.Write8({0xA000, 100}, 7);
    m.vga.SetPixel(5, 5, 9);
    pc::SetVideoMode(m, c.mode);
    EXPECT_EQ(m.memory.Bda8(pc::bda::kVideoMode), c.mode);
    EXPECT_EQ(m.memory.Bda16(pc::bda::kColumns), c.columns);
    // The BIOS stores the last row's number: mode 12h has 480 / 16 = 30 rows and gives 29.
    EXPECT_EQ(m.memory.Bda8(pc::bda::kRows), c.rows_minus_one);
    // Text memory is cleared to blanks, not zeros: character 20h in the low byte, attribute 07h in
    // the high byte.
    if (c.mode < 4) {
      EXPECT_EQ(m.memory.Read16({0xB800, 0}), 0x0720);
    }
    if (c.mode == 0x13) {
      EXPECT_EQ(m.memory.Read8({0xA000, 100}), 0);
    }
    if (c.mode == 0x12) {
      EXPECT_EQ(m.vga.Pixel(5, 5), 0);
    }
  }
}

}  // namespace
