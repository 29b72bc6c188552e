// SPDX-License-Identifier: GPL-2.0-or-later
// DOS services the programs use: date, time, the command line and exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/gregorian.h"

namespace pc {

// Thrown to end the program with an exit code (INT 21h function 4Ch, the
// runtime's heap stop, Ctrl-Break, the host closing the window). Caught by
// RunProgram.
struct ProgramExit {
  int code;
};

[[noreturn]] inline void Exit(int code) {
  throw ProgramExit{code};
}

inline constexpr int kExitHeapExhausted = 203;
inline constexpr int kExitBreak = 255;

// The years a DOS date holds.
inline constexpr uint16_t kFirstDosYear = 1980;
inline constexpr uint16_t kLastDosYear = 2099;

struct DosDate {
  uint16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t day_of_week = 2;  // 0 = Sunday; derived from the date
};

struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

// The date `days` days after `d`, before it when negative (weekday updated).
DosDate AddDays(const DosDate& d, int64_t days);

// The arguments of a DOS command tail: runs of bytes above 20h separated by
// bytes 00h..20h.
std::vector<std::string> SplitCommandTail(const std::string& tail);

}  // namespace pc
