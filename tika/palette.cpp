// SPDX-License-Identifier: GPL-2.0-or-later
// Palette control: the DAC read and written through its ports, brightness
// steps paced by the vertical retrace, the calendar's colours set through the
// video BIOS.
#include "tika/palette.h"

#include "platform/pc/interrupts.h"
#include "platform/pc/registers.h"

namespace tika {

namespace {

// Entries 0..63 hold every colour that either the calendar's palette
// registers or the text modes' default ones select.
constexpr int kScaledEntries = 64;
constexpr uint8_t kFullBrightness = 63;

// Where SetupPalette16 puts its tables for the BIOS, in the program's data segment.
constexpr pc::FarPtr kPaletteRegisterTable{pc::kProgramDataSegment, 0x0000};  // 17 bytes
constexpr pc::FarPtr kDacBlock{pc::kProgramDataSegment, 0x0020};              // 48 bytes

}  // namespace

void ReadDacEntry(pc::Machine& m, uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  m.Out(pc::port::kDacReadIndex, index);
  red = m.In(pc::port::kDacData);
  green = m.In(pc::port::kDacData);
  blue = m.In(pc::port::kDacData);
}

void SavePalette(Tika& t) {
  // The read index is written anew for every entry.
  for (int i = 0; i < kScaledEntries; ++i) {
    pc::Rgb6& e = t.state.SavedDac[i];
    ReadDacEntry(t.machine, uint8_t(i), e.red, e.green, e.blue);
  }
}

void SetBrightness(Tika& t, uint8_t level) {
  // Everything is computed first, so that after the retrace has begun only
  // the port writes remain.
  std::array<pc::Rgb6, kScaledEntries> scaled;
  const auto scale = [level](uint8_t v) { return uint8_t(v * level / kFullBrightness); };
  for (int i = 0; i < kScaledEntries; ++i) {
    const pc::Rgb6& s = t.state.SavedDac[i];
    scaled[i] = {scale(s.red), scale(s.green), scale(s.blue)};
  }

  // The start of the next vertical retrace; one already in progress is let pass.
  t.machine.PollRetraceUntil(false);
  t.machine.PollRetraceUntil(true);

  for (int i = 0; i < kScaledEntries; ++i) {
    t.machine.Out(pc::port::kDacWriteIndex, uint8_t(i));
    t.machine.Out(pc::port::kDacData, scaled[i].red);
    t.machine.Out(pc::port::kDacData, scaled[i].green);
    t.machine.Out(pc::port::kDacData, scaled[i].blue);
  }
}

void FadeOut(Tika& t) {
  for (int level = kFullBrightness; level >= 0; --level) SetBrightness(t, uint8_t(level));
}

void FadeIn(Tika& t) {
  for (int level = 0; level <= kFullBrightness; ++level) SetBrightness(t, uint8_t(level));
}

void SetupPalette16(Tika& t) {
  pc::Memory& memory = t.machine.memory;

  // Palette register k shows DAC entry k; the overscan (border) shows entry 0.
  for (uint16_t k = 0; k < 16; ++k) {
    memory.Write8({kPaletteRegisterTable.segment, uint16_t(kPaletteRegisterTable.offset + k)},
                  uint8_t(k));
  }
  memory.Write8({kPaletteRegisterTable.segment, uint16_t(kPaletteRegisterTable.offset + 16)}, 0);
  pc::Registers set_palette;
  set_palette.ax = 0x1002;
  set_palette.es = kPaletteRegisterTable.segment;
  set_palette.dx = kPaletteRegisterTable.offset;
  pc::Int10(t.machine, set_palette);

  for (uint16_t k = 0; k < BaseColours.size(); ++k) {
    const pc::Rgb6& c = BaseColours[k];
    const uint16_t at = uint16_t(kDacBlock.offset + 3 * k);
    memory.Write8({kDacBlock.segment, at}, c.red);
    memory.Write8({kDacBlock.segment, uint16_t(at + 1)}, c.green);
    memory.Write8({kDacBlock.segment, uint16_t(at + 2)}, c.blue);
  }
  pc::Registers set_dac;
  set_dac.ax = 0x1012;
  set_dac.bx = 0;
  set_dac.cx = uint16_t(BaseColours.size());
  set_dac.es = kDacBlock.segment;
  set_dac.dx = kDacBlock.offset;
  pc::Int10(t.machine, set_dac);

  SavePalette(t);
}

}  // namespace tika
