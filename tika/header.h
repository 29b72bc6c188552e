// SPDX-License-Identifier: GPL-2.0-or-later
// The header panel with year and date line, and the clock panel.
#pragma once

#include <string>

#include "tika/state.h"

namespace tika {

std::string DateLine(const TodayRecord& today);
std::string ClockText(uint8_t hour, uint8_t minute);  // " 9:04"

void DrawHeader(Tika& t);
void UpdateClock(Tika& t);

}  // namespace tika
