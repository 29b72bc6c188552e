// SPDX-License-Identifier: GPL-2.0-or-later
// The closing info box in text mode.
#pragma once

#include <array>
#include <string>

#include "tika/state.h"

namespace tika {

// Rows 1..9 of the box, 78 characters each (index 0 is row 1).
const std::array<std::string, 9>& InfoBoxLines();

void SetTextColors(Tika& t, uint8_t foreground, uint8_t background);
void LeaveWithInfoBox(Tika& t);

}  // namespace tika
