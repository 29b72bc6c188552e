// SPDX-License-Identifier: GPL-2.0-or-later
// Video BIOS palette services (INT 10h AH=10h): palette registers, overscan
// and DAC entries.
#include "platform/pc/video_services.h"

namespace pc::video {

// Dispatches on AL. Tables in memory are addressed by ES:DX, with offsets wrapping at 16 bits
// inside the segment.
void PaletteService(Machine& m, Registers& r) {
  Vga& vga = m.vga;
  const Vga& shown = m.vga;  // reads that change nothing
  switch (r.al()) {
    case 0x00:
      vga.SetPaletteRegister(r.bl(), r.bh());
      break;
    case 0x01:
      vga.set_overscan(r.bh());
      break;
    case 0x02:
      // The table is 17 bytes long: sixteen palette registers, then the overscan colour at offset
      // 16. Subfunction 09h writes the same layout, so a saved table can be loaded back here.
      for (int i = 0; i < 16; ++i)
        vga.SetPaletteRegister(i, m.memory.Read8({r.es, uint16_t(r.dx + i)}));
      vga.set_overscan(m.memory.Read8({r.es, uint16_t(r.dx + 16)}));
      break;
    case 0x09:
      for (int i = 0; i < 16; ++i) m.memory.Write8({r.es, uint16_t(r.dx + i)}, shown.palette()[i]);
      m.memory.Write8({r.es, uint16_t(r.dx + 16)}, shown.overscan());
      break;
    case 0x10:
      // Red comes in DH, green in CH and blue in CL; the DAC holds six bits for each, so the upper
      // two are cut off.
      vga.SetDacEntry(r.bl(),
                      Rgb6{uint8_t(r.dh() & 0x3F), uint8_t(r.ch() & 0x3F), uint8_t(r.cl() & 0x3F)});
      break;
    case 0x12:
      for (int i = 0; i < r.cx; ++i) {
        const uint16_t o = uint16_t(r.dx + 3 * i);
        // BX is the first entry and CX the count. The index wraps at 256: with BX = 250, i = 10
        // sets entry 4.
        vga.SetDacEntry(uint8_t(r.bx + i),
                        Rgb6{uint8_t(m.memory.Read8({r.es, o}) & 0x3F),
                             uint8_t(m.memory.Read8({r.es, uint16_t(o + 1)}) & 0x3F),
                             uint8_t(m.memory.Read8({r.es, uint16_t(o + 2)}) & 0x3F)});
      }
      break;
    case 0x15: {
      const Rgb6 e = shown.dac()[r.bl()];
      r.set_dh(e.red);
      r.set_ch(e.green);
      r.set_cl(e.blue);
      break;
    }
    default:
      break;
  }
}

}  // namespace pc::video
