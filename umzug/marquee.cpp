// SPDX-License-Identifier: GPL-2.0-or-later
// The marquee: large striped letters from the 8x8 ROM font scroll from right
// to left through a band across the mode-13h screen.
#include "platform/pc/interrupts.h"
#include "platform/pc/registers.h"
#include "umzug/umzug.h"

namespace umzug {

namespace {

uint16_t PixelOffset(uint16_t x, uint16_t y) {
  return uint16_t(y * kScreenWidth + x);
}

// Glyph column c of character ch at x 318..319: step r writes rows 92 + r and
// 93 + r, from r = 15 down to r = 0, so each row keeps the colour of the last
// step that reached it.
void DrawGlyphColumn(Umzug& u, uint8_t ch, int c) {
  pc::Memory& memory = u.machine.memory;
  const pc::FarPtr font = u.state.RomFont;
  for (int r = 15; r >= 0; --r) {
    const uint8_t b = memory.Read8({font.segment, uint16_t(font.offset + ch * 8 + r / 2)});
    const uint8_t v = (uint8_t(b << c) & 0x80) != 0 ? StripeColours[r] : 0;
    const uint16_t word = uint16_t(v * 257);
    memory.Write16({kVideoSegment, PixelOffset(kDrawColumn, uint16_t(kBandTopRow + r))}, word);
    memory.Write16({kVideoSegment, PixelOffset(kDrawColumn, uint16_t(kBandTopRow + 1 + r))}, word);
  }
}

// One linear block move of 5120 words, ascending, from A000h:7302h to
// A000h:7300h: rows 92..123 move two pixels left, and the two leftmost pixels
// of each row from 93 on land at the right end of the row above.
void ScrollBand(pc::Memory& memory) {
  memory.MoveWords({kVideoSegment, kScrollTarget}, {kVideoSegment, uint16_t(kScrollTarget + 2)},
                   kScrollWords);
}

}  // namespace

void SetVideoMode(Umzug& u, uint16_t mode) {
  pc::Registers r;
  r.ax = mode;  // AH = 00h (set video mode), AL = the mode
  pc::Int10(u.machine, r);
}

void LoadRomFont(Umzug& u) {
  pc::Registers r;
  r.ax = 0x1130;
  r.bx = 0x0300;
  pc::Int10(u.machine, r);
  u.state.RomFont = {r.es, r.bp};
}

void RunMarquee(Umzug& u) {
  uint16_t k = 1;
  for (;;) {
    const uint8_t ch = u.state.MessageText[k - 1];
    for (int c = 0; c < 8; ++c) {
      DrawGlyphColumn(u, ch, c);
      u.machine.PollRetraceUntil(true);
      u.machine.PollRetraceUntil(false);
      ScrollBand(u.machine.memory);
    }
    k = uint16_t(k + 1);
    if (k > u.state.MessageLength) k = 1;
    if (u.console.KeyWaiting()) return;
  }
}

}  // namespace umzug
