// SPDX-License-Identifier: GPL-2.0-or-later
// The BIOS and DOS interrupt services of the virtual PC, as the programs and
// the platform layers call them.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"
#include "platform/pc/registers.h"

namespace pc {

// Video BIOS, interrupt 10h: 00h mode set (00h-03h, 07h, 12h, 13h; AL bit 7
// keeps video memory), 01h cursor shape, 02h/03h cursor, 06h scroll up, 09h
// character with attribute, 0Ah character alone, 0Eh teletype (text and
// graphics), 0Fh current mode; palette: 1000h one register, 1001h overscan,
// 1002h all registers and overscan, 1009h read them, 1010h one DAC entry, 1012h
// a DAC block, 1015h read a DAC entry; 1102h/1112h load the 8x8 font (50 rows),
// 1130h font information (BH=03h: 8x8 codes 00h..7Fh, BH=04h: 80h..FFh at the
// 03h address + 1024, BH=02h/06h: 8x16).
void Int10(Machine& m, Registers& r);

// Keyboard BIOS, interrupt 16h: 00h read a key (waits), 01h test for a key (ZF
// set when none), 02h shift flags (always 0).
void Int16(Machine& m, Registers& r);

// DOS, interrupt 21h: 2Ah date, 2Ch time, 4Ch exit (throws ProgramExit).
void Int21(Machine& m, Registers& r);

// INT 10h AH=00h with AL = mode.
void SetVideoMode(Machine& m, uint8_t mode);

}  // namespace pc
