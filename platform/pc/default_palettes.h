// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA BIOS's default palette registers and DAC tables, as a mode set
// loads them.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

namespace pc {

// Palette registers, overscan and DAC of `mode` after a mode set.
void LoadDefaultPalette(Machine& m, uint8_t mode);
Rgb6 DefaultEgaDac(uint8_t i);     // entries 0..63 of the text modes and mode 12h
Rgb6 DefaultMode13Dac(uint8_t i);  // all 256 entries of mode 13h

}  // namespace pc
