// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's state at power-on.
#pragma once

#include "platform/pc/machine.h"

namespace pc {

// ROM fonts, BIOS data area, the start-up video mode with an empty screen of
// blanks in attribute 07h, the cursor at the top left.
void PowerOn(Machine& m);

}  // namespace pc
