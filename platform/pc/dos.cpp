// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/dos.h"

#include "platform/pc/interrupts.h"

namespace pc {

// Answers the DOS date, time and exit calls from the machine's state, and supplies date and
// command-line helpers. AddDays goes through day numbers, so month and year ends need no special
// case: 1995-02-28 plus 1 gives 1995-03-01. Int21 returns results in registers and leaves them
// untouched for functions it does not handle.
DosDate AddDays(const DosDate& d, int64_t days) {
  const int64_t n = DayNumber(d.year, d.month, d.day) + days;
  const CivilDate c = DateOfDayNumber(n);
  return DosDate{uint16_t(c.year), uint8_t(c.month), uint8_t(c.day),
                 DayOfWeek(c.year, c.month, c.day)};
}

std::vector<std::string> SplitCommandTail(const std::string& tail) {
  std::vector<std::string> args;
  std::string current;
  for (unsigned char c : tail) {
    if (c <= 0x20) {
      // Adjoining separators find current empty and add nothing, so no argument is ever empty.
      if (!current.empty()) args.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      current.clear();
    } else {
      current.push_back(char(c));
    }
  }
  if (!current.empty()) args.push_back(std::move(current));
  return args;
}

void Int21(Machine& m, Registers& r) {
  switch (r.ah()) {
    case 0x2A: {
      const DosDate d = m.Date();
      r.cx = d.year;
      r.set_dh(d.month);
      r.set_dl(d.day);
      r.set_al(d.day_of_week);
      break;
    }
    case 0x2C: {
      const DosTime t = m.Time();
      r.set_ch(t.hour);
      r.set_cl(t.minute);
      r.set_dh(t.second);
      r.set_dl(t.hundredths);
      break;
    }
    case 0x4C:
      // Exit throws, so control does not fall into the default case.
      Exit(r.al());
    default:
      break;
  }
}

}  // namespace pc
