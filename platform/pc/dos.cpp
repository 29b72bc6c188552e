#include "platform/pc/dos.h"

#include "platform/pc/interrupts.h"

namespace pc {

namespace {
bool IsLeap(uint16_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
uint8_t DaysIn(uint16_t y, uint8_t m) {
  static constexpr uint8_t kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m];
}
}  // namespace

uint8_t DayOfWeek(uint16_t year, uint8_t month, uint8_t day) {
  // Zeller-style count from 1 March of year 0.
  int y = year, mo = month;
  if (mo < 3) {
    mo += 12;
    --y;
  }
  const int k = y % 100, j = y / 100;
  const int h = (day + 13 * (mo + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 = Saturday
  return uint8_t((h + 6) % 7);
}

DosDate AddDays(DosDate d, uint32_t days) {
  while (days-- > 0) {
    if (++d.day > DaysIn(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  d.day_of_week = DayOfWeek(d.year, d.month, d.day);
  return d;
}

std::vector<std::string> SplitCommandTail(const std::string& tail) {
  std::vector<std::string> args;
  std::string current;
  for (unsigned char c : tail) {
    if (c <= 0x20) {
      if (!current.empty()) args.push_back(std::move(current));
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
      Exit(r.al());
    default:
      break;
  }
}

}  // namespace pc
