// The twelve month panels.
#pragma once

#include <cstdint>
#include <string>

#include "calendar/state.h"

namespace calendar {

// The month text of month m starting on weekday `first` (see DrawMonthPanel);
// returns it and the weekday of the following month's 1st through `next`.
std::string BuildMonthText(uint8_t first, uint8_t length, uint8_t& next);

void DrawYearGrid(Tika& t);
void DrawMonthFrame(Tika& t, uint16_t x, uint16_t y);
void DrawMonthPanel(Tika& t, uint8_t m);

}  // namespace calendar
