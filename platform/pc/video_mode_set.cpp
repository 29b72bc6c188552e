// SPDX-License-Identifier: GPL-2.0-or-later
// Video BIOS mode set (INT 10h AH=00h) and the 8x8 font load (AX=1112h).
#include "platform/pc/default_palettes.h"
#include "platform/pc/fonts.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/video_modes.h"
#include "platform/pc/video_services.h"

namespace pc::video {

namespace {

void SetBdaForMode(Machine& m, const DisplayMode& d) {
  Memory& mem = m.memory;
  mem.SetBda8(bda::kVideoMode, d.number);
  mem.SetBda16(bda::kColumns, d.columns);
  const uint16_t page = d.kind == DisplayKind::kText       ? uint16_t(d.columns * d.rows * 2)
                        : d.kind == DisplayKind::kPlanar16 ? 0xA000
                                                           : 0xFA00;
  mem.SetBda16(bda::kPageSize, page);
  for (int p = 0; p < 8; ++p) mem.SetBda16(uint16_t(bda::kCursorPos + 2 * p), 0);
  mem.SetBda16(bda::kCursorShape, d.char_height == 8 ? 0x0607 : 0x0D0E);
  mem.SetBda16(bda::kCrtcPort, d.number == 7 ? 0x3B4 : 0x3D4);
  mem.SetBda8(bda::kRows, uint8_t(d.rows - 1));
  mem.SetBda16(bda::kCharHeight, d.char_height);
}

void ClearVideoMemory(Machine& m, const DisplayMode& d) {
  switch (d.kind) {
    case DisplayKind::kText:
      for (uint16_t off = 0; off < 0x8000; off += 2)
        m.memory.Write16({d.text_segment, off}, 0x0720);
      break;
    case DisplayKind::kPlanar16:
    case DisplayKind::kLinear256:
      m.vga.FillVram(0);
      break;
  }
}

// The character generator as the mode wants it: the ROM's 8x16 font for text.
void LoadRomGlyphs(Machine& m, FarPtr font, int height) {
  m.vga.LoadGlyphs(m.memory.Raw().data() + font.Linear(), height);
}

}  // namespace

void SetMode(Machine& m, uint8_t al) {
  const auto info = FindVideoMode(al & 0x7F);
  if (!info) return;  // unsupported modes are ignored, as by a BIOS without them
  m.vga.set_display(*info);
  m.vga.StartTiming(info->number == 0x12 ? kTiming525 : kTiming449, m.clock.Now());
  SetBdaForMode(m, *info);
  if (info->kind == DisplayKind::kText) LoadRomGlyphs(m, kRomFont8x16, 16);
  if (!(al & 0x80)) ClearVideoMemory(m, *info);
  LoadDefaultPalette(m, info->number);
}

// Text mode with the 8x8 font: 50 rows on 400 scan lines.
void LoadFont8x8(Machine& m) {
  if (m.vga.display().kind != DisplayKind::kText) return;
  DisplayMode d = m.vga.display();
  d.rows = uint16_t(400 / 8);
  d.char_height = 8;
  m.vga.set_display(d);
  LoadRomGlyphs(m, kRomFont8x8, 8);
  m.memory.SetBda8(bda::kRows, uint8_t(d.rows - 1));
  m.memory.SetBda16(bda::kCharHeight, 8);
  m.memory.SetBda16(bda::kPageSize, uint16_t(d.columns * d.rows * 2));
  m.memory.SetBda16(bda::kCursorShape, 0x0607);
}

}  // namespace pc::video
