// SPDX-License-Identifier: GPL-2.0-or-later
// Video BIOS, interrupt 10h: the dispatch to its services, the mode query
// (0Fh) and the font information (1130h).
#include "platform/pc/interrupts.h"
#include "platform/pc/video_services.h"

namespace pc {

// Goes through Int10 with AH = 0, since an 8-bit mode number fills only AL. 0x83 thus sets mode 3
// and keeps video memory.
void SetVideoMode(Machine& m, uint8_t mode) {
  Registers r;
  r.ax = mode;
  Int10(m, r);
}

// Arguments arrive in r and results go back into the same r. Registers a service does not set keep
// the caller's values, and an unknown AH changes nothing.
void Int10(Machine& m, Registers& r) {
  switch (r.ah()) {
    case 0x00:
      video::SetMode(m, r.al());
      break;
    case 0x01:
      m.memory.SetBda16(bda::kCursorShape, r.cx);
      break;
    case 0x02:
      // SetCursor stores the position of page 0 only, so requests for other pages are dropped.
      if (r.bh() == 0) video::SetCursor(m, r.dh(), r.dl());
      break;
    case 0x03:
      r.set_dh(uint8_t(video::CursorRow(m)));
      r.set_dl(uint8_t(video::CursorCol(m)));
      r.cx = m.memory.Bda16(bda::kCursorShape);
      break;
    case 0x06:
      video::ScrollUp(m, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x09:
      // BL goes in twice: text cells take it as their attribute, graphics cells as the glyph's
      // colour.
      video::WriteRepeated(m, r.al(), r.bl(), r.bl(), r.cx);
      break;
    case 0x0A:
      video::WriteRepeated(m, r.al(), std::nullopt, r.bl(), r.cx);
      break;
    case 0x0E:
      video::Teletype(m, r.al(), r.bl());
      break;
    case 0x0F:
      r.set_al(m.memory.Bda8(bda::kVideoMode));
      r.set_ah(uint8_t(m.memory.Bda16(bda::kColumns)));
      r.set_bh(0);
      break;
    case 0x10:
      video::PaletteService(m, r);
      break;
    case 0x11:
      if (r.al() == 0x12 || r.al() == 0x02) {
        video::LoadFont8x8(m);
      } else if (r.al() == 0x30) {
        FarPtr table = kRomFont8x8;
        // Skips 128 glyphs of 8 bytes each, so the caller gets the table from character 128 on.
        if (r.bh() == 0x04) table.offset = uint16_t(table.offset + 1024);
        if (r.bh() == 0x06 || r.bh() == 0x02) table = kRomFont8x16;
        r.es = table.segment;
        r.bp = table.offset;
        r.cx = m.memory.Bda16(bda::kCharHeight);
        r.set_dl(m.memory.Bda8(bda::kRows));
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
