// SPDX-License-Identifier: GPL-2.0-or-later
// The date arithmetic against the C library's own (timegm, gmtime_r) for
// every day from 1600 to 2400, the rule without centuries beside it, and
// AddDays in both directions.
#include "platform/pc/gregorian.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/pc/dos.h"

namespace {

constexpr int64_t kSecondsPerDay = 86'400;

TEST(CalendarDate, LeapYearsAndMonthLengths) {
  struct Case {
    int year, month, days;
  };
  // 1900 and 2100 divide by 100 but not by 400, so their February has 28 days; 2000 divides by 400
  // and keeps the 29th.
  for (const Case c : {Case{1900, 2, 28}, Case{1996, 2, 29}, Case{1997, 2, 28}, Case{2000, 2, 29},
                       Case{2100, 2, 28}, Case{1995, 1, 31}, Case{1995, 4, 30}, Case{1995, 12, 31}})
    EXPECT_EQ(pc::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  // Day numbers count from 1 January 1970, a Thursday, and weekdays from Sunday as 0, which is
  // also how tm_wday counts.
  static_assert(pc::DayNumber(1970, 1, 1) == 0 && pc::DayOfWeek(1970, 1, 1) == 4);
}

TEST(CalendarDate, EveryFourthYearAgreesWithTheCenturyRuleFrom1901To2099) {
  // 2000 is the only century year in this range and is a leap year under both rules, so they
  // cannot differ here.
  for (int year = 1901; year <= 2099; ++year)
    EXPECT_EQ(pc::IsFourthYear(year), pc::IsLeapYear(year)) << year;
  for (const int century : {1700, 1800, 1900, 2100, 2200})
    EXPECT_TRUE(pc::IsFourthYear(century) && !pc::IsLeapYear(century)) << century;
  EXPECT_TRUE(pc::IsFourthYear(2000) && pc::IsLeapYear(2000));
  EXPECT_EQ(pc::MonthDays(2, true), 29);
  EXPECT_EQ(pc::MonthDays(2, false), 28);
  // Outside February the leap flag must not change the length.
  for (const int month : {1, 3, 4, 12})
    EXPECT_EQ(pc::MonthDays(month, true), pc::MonthDays(month, false)) << month;
}

TEST(CalendarDate, EveryDayAgreesWithTheCLibrary) {
  std::tm t{};
  t.tm_year = 1600 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 1;
  // The zeroed time fields make this midnight UTC, so the negative second count divides without a
  // remainder.
  int64_t expected_number = timegm(&t) / kSecondsPerDay;
  for (int64_t n = expected_number; n < pc::DayNumber(2401, 1, 1); ++n) {
    // Noon keeps the instant well inside day n: n = -1 gives -43200, which is 12:00 on 31 December
    // 1969.
    const std::time_t at = std::time_t(n * kSecondsPerDay + 43'200);
    std::tm out{};
    ASSERT_NE(gmtime_r(&at, &out), nullptr);
    const int y = out.tm_year + 1900, m = out.tm_mon + 1, d = out.tm_mday;
    ASSERT_EQ(pc::DayNumber(y, m, d), n) << y << "-" << m << "-" << d;
    ASSERT_EQ(pc::DayOfWeek(y, m, d), out.tm_wday) << y << "-" << m << "-" << d;
    const pc::CivilDate c = pc::DateOfDayNumber(n);
    // Packing the date into one number compares three fields at once: 5 March 1995 becomes
    // 19950305.
    ASSERT_EQ(c.year * 10000 + c.month * 100 + c.day, y * 10000 + m * 100 + d) << n;
    ASSERT_LE(d, pc::DaysInMonth(y, m));
  }
}

TEST(CalendarDate, AddDaysForwardsAndBackwards) {
  struct Case {
    pc::DosDate from;
    int64_t days;
    pc::DosDate to;
  };
  for (const Case& c : {
           // The fourth field is the weekday, which has to move with the date: 366 days after a
           // Saturday is 6 + 366 = 372, and 372 mod 7 = 1, a Monday. One day before 1 January 1980
           // is in 1979, so the result does not stop at the first DOS year.
           Case{{1995, 3, 5, 0}, 0, {1995, 3, 5, 0}},
           Case{{1995, 12, 31, 0}, 1, {1996, 1, 1, 1}},
           Case{{1996, 2, 28, 3}, 1, {1996, 2, 29, 4}},
           Case{{1996, 3, 1, 5}, -1, {1996, 2, 29, 4}},
           Case{{1980, 1, 1, 2}, -1, {1979, 12, 31, 1}},
           Case{{2000, 1, 1, 6}, 366, {2001, 1, 1, 1}},
           Case{{2099, 12, 31, 4}, -43829, {1980, 1, 1, 2}},
       }) {
    const pc::DosDate got = pc::AddDays(c.from, c.days);
    EXPECT_EQ(got.year, c.to.year) << c.days;
    EXPECT_EQ(got.month, c.to.month) << c.days;
    EXPECT_EQ(got.day, c.to.day) << c.days;
    EXPECT_EQ(got.day_of_week, c.to.day_of_week) << c.days;
  }
}

}  // namespace
