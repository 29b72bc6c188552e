// SPDX-License-Identifier: GPL-2.0-or-later
// The services of the video BIOS (interrupt 10h), one file each: mode set,
// text output, palette. Int10 in video_bios.cpp dispatches to them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/machine.h"
#include "platform/pc/registers.h"

namespace pc::video {

// AH=00h: mode set (AL bit 7 keeps video memory); unknown modes are ignored.
void SetMode(Machine& m, uint8_t al);
// AX=1112h/1102h: the 8x8 font into the character generator, 50 rows.
void LoadFont8x8(Machine& m);

// AH=02h/03h: the cursor of page 0, 0-based.
int CursorRow(const Machine& m);
int CursorCol(const Machine& m);
void SetCursor(Machine& m, int row, int col);
// AH=06h: scrolls the window (r1, c1)-(r2, c2) up by n rows (0: clears it)
// with `fill` (text: attribute of the new blanks; graphics: colour).
void ScrollUp(Machine& m, int n, uint8_t fill, int r1, int c1, int r2, int c2);
// AH=09h/0Ah: `count` characters from the cursor on, which stays; with an
// attribute (09h) or keeping the cells' own (0Ah).
void WriteRepeated(Machine& m, uint8_t ch, std::optional<uint8_t> attr, uint8_t colour, int count);
// AH=0Eh: teletype output, on text and graphics screens.
void Teletype(Machine& m, uint8_t ch, uint8_t colour);

// AH=10h: palette registers and DAC.
void PaletteService(Machine& m, Registers& r);

}  // namespace pc::video
