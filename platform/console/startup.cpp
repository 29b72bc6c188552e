// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up of the text console, text modes and the current attribute.
#include "platform/console/text_console.h"
#include "platform/pc/interrupts.h"

namespace con {

TextConsole::TextConsole(pc::Machine& machine) : m_(machine) {
  if (!IsTextMode(m_.memory.Bda8(pc::bda::kVideoMode))) pc::SetVideoMode(m_, uint8_t(kCo80));
  const uint8_t mode = m_.memory.Bda8(pc::bda::kVideoMode);
  const Screen s = CurrentScreen();
  startup_mode_ = uint16_t(mode + (s.rows > 25 ? kFont8x8 : 0));

  // The normal attribute is the one of the cell under the cursor.
  const uint16_t cursor = m_.memory.Bda16(pc::bda::kCursorPos);
  const uint16_t col = uint8_t(cursor), row = uint8_t(cursor >> 8);
  const uint16_t cell = uint16_t((row * s.columns + col) * 2);
  normal_attr_ = m_.memory.Read8({s.segment, uint16_t(cell + 1)}) & 0x7F;
  attr_ = normal_attr_;
  direct_video_ = true;

  previous_break_hook_ = m_.keyboard.SetBreakHook([this] { break_pending_ = true; });
}

TextConsole::~TextConsole() {
  m_.keyboard.SetBreakHook(std::move(previous_break_hook_));
}

TextConsole::Screen TextConsole::CurrentScreen() const {
  const auto& mem = m_.memory;
  const uint16_t columns = mem.Bda16(pc::bda::kColumns);
  const uint16_t rows = uint16_t(mem.Bda8(pc::bda::kRows) + 1);
  const uint16_t segment =
      mem.Bda8(pc::bda::kVideoMode) == kMono ? pc::kTextSegmentMono : pc::kTextSegmentColour;
  return {columns ? columns : uint16_t(80), rows, segment};
}

void TextConsole::SetTextMode(uint16_t mode) {
  const uint8_t low = uint8_t(mode);
  pc::Registers r;
  r.ax = IsTextMode(low) ? low : uint8_t(kCo80);  // AH=00h: mode set
  pc::Int10(m_, r);
  if (mode >= kFont8x8) {
    pc::Registers f;
    f.ax = 0x1112;  // load the 8x8 font into block 0: 43 rows on an EGA, 50 on a VGA
    f.bx = 0x0000;
    pc::Int10(m_, f);
  }
  attr_ = normal_attr_;
  direct_video_ = true;
}

void TextConsole::SetTextColor(uint8_t colour) {
  attr_ = uint8_t((attr_ & 0x70) | (colour & 0x0F) | (colour >= 16 ? 0x80 : 0));
}

void TextConsole::SetTextBackground(uint8_t colour) {
  attr_ = uint8_t((attr_ & 0x8F) | (colour & 0x07) << 4);
}

void TextConsole::RestoreNormalAttribute() {
  attr_ = normal_attr_;
}

void TextConsole::ClearScreen() {
  const Screen s = CurrentScreen();
  pc::Registers r;
  r.ax = 0x0600;  // scroll up, AL=0: clear the window
  r.set_bh(attr_);
  r.cx = 0x0000;
  r.set_dh(uint8_t(s.rows - 1));
  r.set_dl(uint8_t(s.columns - 1));
  pc::Int10(m_, r);
  pc::Registers c;
  c.ax = 0x0200;  // cursor to row 0, column 0 of page 0
  c.bx = 0x0000;
  c.dx = 0x0000;
  pc::Int10(m_, c);
}

}  // namespace con
