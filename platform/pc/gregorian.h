// SPDX-License-Identifier: GPL-2.0-or-later
// Gregorian date arithmetic, the one place for it: leap years, month lengths,
// weekdays and day counts, for the DOS clock, the command line's dates, the
// window's wall clock and tika's calendar alike.
#pragma once

#include <cstdint>

namespace pc {

// Every fourth year, without the century rule. It agrees with IsLeapYear from
// 1901 to 2099, all that tika shows, and is the rule tika fills its month
// lengths by for any year.
constexpr bool IsFourthYear(int year) {
  return year % 4 == 0;
}

constexpr bool IsLeapYear(int year) {
  return IsFourthYear(year) && (year % 100 != 0 || year % 400 == 0);
}

// Days of `month` (1..12) in a leap year or in a common one.
constexpr int MonthDays(int month, bool leap_year) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year ? 29 : kDays[month - 1];
}

// Days of `month` (1..12) in `year`.
constexpr int DaysInMonth(int year, int month) {
  return MonthDays(month, IsLeapYear(year));
}

// The day's number counted from 1970-01-01 (day 0), negative before it
// (days in whole 400-year cycles of 146097 days from 1 March of year 0).
constexpr int64_t DayNumber(int year, int month, int day) {
  const int64_t y = int64_t(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

// The date of a day number (the inverse of DayNumber).
constexpr CivilDate DateOfDayNumber(int64_t n) {
  n += 719468;
  const int64_t era = (n >= 0 ? n : n - 146096) / 146097;
  const int64_t day_of_era = n - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = int(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = int(mp < 10 ? mp + 3 : mp - 9);
  return CivilDate{int(year_of_era + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

// Day of the week, 0 = Sunday (1970-01-01 was a Thursday).
constexpr uint8_t DayOfWeek(int year, int month, int day) {
  const int64_t r = (DayNumber(year, month, day) + 4) % 7;
  return uint8_t(r < 0 ? r + 7 : r);
}

}  // namespace pc
