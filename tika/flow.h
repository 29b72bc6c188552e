// SPDX-License-Identifier: GPL-2.0-or-later
// The calendar program's entry and its one sequence from greeting to exit.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "tika/state.h"

namespace tika {

// The program: greeting, year, graphics, calendar, main loop, info box.
void TikaMain(pc::Machine& machine);

// The display drivers linked into the program, in the order they are
// registered: AT&T, CGA, EGA/VGA, Hercules, 3270 PC.
using DriverImage = std::span<const uint8_t>;
std::array<DriverImage, 5> LinkedDrivers();

// Registers the five linked-in drivers and opens the graphics kit; ends the
// program on failure.
void StartGraphics(Tika& t, int driver, int mode);
// The same with the driver images given; the first one that the kit rejects
// ends the program with the missing-driver message.
void StartGraphics(Tika& t, int driver, int mode, std::span<const DriverImage> drivers);

// The whole program as TikaMain, with the driver images given.
void RunTika(pc::Machine& machine, std::span<const DriverImage> drivers);

}  // namespace tika
