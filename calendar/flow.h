// The calendar program's entry and its one sequence from greeting to exit.
#pragma once

#include "calendar/state.h"

namespace calendar {

// The program: greeting, year, graphics, calendar, main loop, info box.
void TikaMain(pc::Machine& machine);

// Registers the five linked-in drivers and opens the graphics kit; ends the
// program on failure.
void StartGraphics(Tika& t, int driver, int mode);

}  // namespace calendar
