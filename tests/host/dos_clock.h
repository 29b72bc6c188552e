// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS clock as the tests of the wall clock read it: durations, wall
// times, and what a program reads through INT 21h.
#pragma once

#include <cstdio>
#include <string>

#include "platform/host/wall_clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/registers.h"

namespace host_test {

inline constexpr pc::Nanos kSecond = 1'000'000'000;
inline constexpr pc::Nanos kMinute = 60 * kSecond;
inline constexpr pc::Nanos kHour = 60 * kMinute;
inline constexpr pc::Nanos kDay = 24 * kHour;
inline constexpr pc::Nanos kMs = pc::kNanosPerMilli;

inline pc::Nanos At(int h, int m, int s, int hundredths) {
  return h * kHour + m * kMinute + s * kSecond + pc::Nanos(hundredths) * 10 * kMs;
}

// What a program reads through INT 21h: "1996-02-29 4 12:00:00.00" (the
// digit after the date is the weekday, 0 = Sunday).
inline std::string DosNow(pc::Machine& m) {
  pc::Registers d;
  d.ax = 0x2A00;
  pc::Int21(m, d);
  pc::Registers t;
  t.ax = 0x2C00;
  pc::Int21(m, t);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %d %02d:%02d:%02d.%02d", d.cx, d.dh(), d.dl(),
                d.al(), t.ch(), t.cl(), t.dh(), t.dl());
  return text;
}

inline host::WallTime Wall(uint16_t y, uint8_t mo, uint8_t d, pc::Nanos since_midnight) {
  return {pc::DosDate{y, mo, d, pc::DayOfWeek(y, mo, d)}, since_midnight};
}

}  // namespace host_test
