// SPDX-License-Identifier: GPL-2.0-or-later
// WriteText and WriteLine: characters at the BIOS cursor, either straight into
// text memory (DirectVideo) or one by one through the video BIOS.
#include "platform/console/text_console.h"
#include "platform/pc/interrupts.h"

namespace con {
namespace {

constexpr char kBel = '\x07';
constexpr char kBs = '\x08';
constexpr char kLf = '\x0A';
constexpr char kCr = '\x0D';

void SetCursor(pc::Machine& m, int row, int col) {
  pc::Registers r;
  r.ax = 0x0200;
  r.bx = 0x0000;
  r.set_dh(uint8_t(row));
  r.set_dl(uint8_t(col));
  pc::Int10(m, r);
}

}  // namespace

void TextConsole::WriteText(std::string_view text) {
  CheckBreak();
  Output(text);
}

void TextConsole::WriteLine() {
  CheckBreak();
  Output("\r\n");
}

void TextConsole::ScrollUp(const Screen& s) {
  pc::Registers r;
  r.ax = 0x0601;  // scroll the whole screen up one row; the new row in the current attribute
  r.set_bh(attr_);
  r.cx = 0x0000;
  r.set_dh(uint8_t(s.rows - 1));
  r.set_dl(uint8_t(s.columns - 1));
  pc::Int10(m_, r);
}

void TextConsole::Output(std::string_view text) {
  const Screen s = CurrentScreen();
  pc::Registers q;
  q.ax = 0x0300;  // cursor of page 0
  q.bx = 0x0000;
  pc::Int10(m_, q);
  int row = q.dh(), col = q.dl();

  const auto next_row = [&] {
    if (++row >= s.rows) {
      row = s.rows - 1;
      ScrollUp(s);
    }
  };

  for (const char ch : text) {
    switch (ch) {
      case kBel:  // a beep; nothing on the screen
        break;
      case kBs:
        if (col > 0) --col;
        break;
      case kCr:
        col = 0;
        break;
      case kLf:
        next_row();
        break;
      default:
        if (direct_video_) {
          const uint16_t cell = uint16_t((row * s.columns + col) * 2);
          m_.memory.Write8({s.segment, cell}, uint8_t(ch));
          m_.memory.Write8({s.segment, uint16_t(cell + 1)}, attr_);
        } else {
          SetCursor(m_, row, col);
          pc::Registers r;
          r.set_ah(0x09);  // character and attribute at the cursor, once
          r.set_al(uint8_t(ch));
          r.set_bh(0);
          r.set_bl(attr_);
          r.cx = 1;
          pc::Int10(m_, r);
        }
        if (++col >= s.columns) {
          col = 0;
          next_row();
        }
        break;
    }
  }
  SetCursor(m_, row, col);
}

}  // namespace con
