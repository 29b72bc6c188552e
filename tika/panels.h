// SPDX-License-Identifier: GPL-2.0-or-later
// The twelve month panels.
#pragma once

#include <cstdint>
#include <string>

#include "tika/state.h"

namespace tika {

// The month text of month m starting on weekday `first` (see DrawMonthPanel);
// returns it and the weekday of the following month's 1st through `next`.
std::string BuildMonthText(uint8_t first, uint8_t length, uint8_t& next);

// A panel in the face colour with a sunken edge: black top and left, white
// bottom and right (the header and the month panels).
void DrawSunkenPanel(gfx::GraphicsKit& g, int16_t left, int16_t top, int16_t right, int16_t bottom);

void DrawYearGrid(Tika& t);
void DrawMonthFrame(Tika& t, uint16_t x, uint16_t y);
void DrawMonthPanel(Tika& t, uint8_t m);

}  // namespace tika
