// SPDX-License-Identifier: GPL-2.0-or-later
// The calendar program's global state as one record, and the platform objects
// that its operations draw and wait through.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console/text_console.h"
#include "platform/graphics/graphics_kit.h"
#include "platform/pc/machine.h"

namespace tika {

struct TodayRecord {
  uint16_t Year = 0;
  uint16_t Month = 0;      // 1..12
  uint16_t Day = 0;        // 1..31
  uint16_t DayOfWeek = 0;  // 0..6, 0 = Sunday
};

struct FigureState {
  uint16_t X = 24;
  int16_t Direction = +1;
};

struct CalendarState {
  TodayRecord Today;
  uint16_t SelectedYear = 0;
  std::array<uint8_t, 13> MonthLength{};  // index 1..12; 0 unused
  uint8_t WeekdayCursor = 0;
  uint16_t PanelX = 0;
  uint16_t PanelY = 0;
  uint16_t LastMinuteShown = 77;
  // The four captured pictures: heap blocks in PC memory.
  pc::FarPtr WalkRightA{};
  pc::FarPtr WalkRightB{};
  pc::FarPtr WalkLeftB{};
  pc::FarPtr WalkLeftA{};
  FigureState Figure;
  std::array<pc::Rgb6, 64> SavedDac{};
};

// One run of the program: its state and the platform it runs on.
struct Tika {
  pc::Machine& machine;
  con::TextConsole& console;
  gfx::GraphicsKit& graph;
  CalendarState state;
};

}  // namespace tika
