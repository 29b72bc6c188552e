// SPDX-License-Identifier: GPL-2.0-or-later
// The texts that the panels, the header and the clock draw.
#include <gtest/gtest.h>

#include <string>

#include "tika/header.h"
#include "tika/panels.h"

namespace {

using tika::BuildMonthText;

// Compares the month, date and clock texts character by character with literals, so a change in
// padding fails as surely as a wrong number. Month texts are assembled from runs of blanks and
// three-character day cells, and each call also hands back the weekday on which the next month
// begins. Weekdays count from 0 for Sunday to 6 for Saturday.
std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

// Six empty cells of three characters give the 18 leading blanks. The next month begins on (6 +
// 30) mod 7 = 1.
TEST(BuildMonthText, AprilOf1995BeginsOnSaturday) {
  uint8_t next = 99;
  const std::string text = BuildMonthText(6, 30, next);
  EXPECT_EQ(text, Blanks(18) + "  1" + "  2  3  4  5  6  7  8" + "  9 10 11 12 13 14 15" +
                      " 16 17 18 19 20 21 22" + " 23 24 25 26 27 28 29" + " 30" + Blanks(60));
  EXPECT_EQ(next, 1);  // 1 May 1995 was a Monday
}

TEST(BuildMonthText, February2015BeginsOnSunday) {
  // 99 is no weekday, so the check for 0 below passes only if the call really writes next.
  uint8_t next = 99;
  const std::string text = BuildMonthText(0, 28, next);
  EXPECT_EQ(text, std::string("  1  2  3  4  5  6  7") + "  8  9 10 11 12 13 14" +
                      " 15 16 17 18 19 20 21" + " 22 23 24 25 26 27 28" + Blanks(60));
  EXPECT_EQ(next, 0);  // 1 March 2015 was a Sunday
}

// Day d begins at 6 + 3 (d - 1) here, because two empty cells come first: day 17 is at 54 and day
// 31 at 96.
TEST(BuildMonthText, DayCellsAreABlankAndTwoPlaces) {
  uint8_t next = 0;
  const std::string text = BuildMonthText(2, 31, next);
  EXPECT_EQ(text.substr(0, 6), Blanks(6));
  EXPECT_EQ(text.substr(6, 3), "  1");
  EXPECT_EQ(text.substr(6 + 3 * 4, 3), "  5");
  EXPECT_EQ(text.substr(6 + 3 * 16, 3), " 17");
  EXPECT_EQ(text.substr(6 + 3 * 30, 3), " 31");
  EXPECT_EQ(next, 5);  // 2 + 31 = 33, 33 mod 7 = 5
}

// The expected length is 3 (first + length) + 60, and the expected next weekday is (first +
// length) mod 7.
struct LengthCase {
  uint8_t first;
  uint8_t length;
  size_t expected_length;
  uint8_t expected_next;
};

class MonthTextLength : public testing::TestWithParam<LengthCase> {};

TEST_P(MonthTextLength, EmptyCellsDaysAndSixtyBlanks) {
  const LengthCase c = GetParam();
  uint8_t next = 99;
  const std::string text = BuildMonthText(c.first, c.length, next);
  EXPECT_EQ(text.size(), c.expected_length);
  EXPECT_EQ(next, c.expected_next);
  EXPECT_EQ(text.substr(0, size_t(c.first) * 3), Blanks(size_t(c.first) * 3));
  EXPECT_EQ(text.substr(text.size() - 60), Blanks(60));
  // Together with the line above, this proves that exactly sixty blanks follow the last day, not
  // more.
  EXPECT_NE(text[text.size() - 61], ' ');  // the last day's second digit
}

// The first two cases are the extremes: 28 cells give 84 + 60 = 144 characters, and 37 cells give
// 111 + 60 = 171.
INSTANTIATE_TEST_SUITE_P(Months, MonthTextLength,
                         testing::Values(LengthCase{0, 28, 144, 0}, LengthCase{6, 31, 171, 2},
                                         LengthCase{3, 29, 156, 4}, LengthCase{5, 30, 165, 0},
                                         LengthCase{1, 31, 156, 4}, LengthCase{6, 30, 168, 1}));

// The record is filled as year, month, day, weekday. The weekday is given, so it has to match the
// date by hand.
struct DateCase {
  tika::TodayRecord today;
  const char* expected;
};

class DateLineText : public testing::TestWithParam<DateCase> {};

TEST_P(DateLineText, WrittenOutInGerman) {
  EXPECT_EQ(tika::DateLine(GetParam().today), GetParam().expected);
}

// Days below 10 keep two places, hence the double blank after "der". \x84 is the a umlaut of the
// PC character set, one byte in the text.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateLineText,
    testing::Values(DateCase{{1995, 11, 17, 5}, "Freitag, der 17. November 1995"},
                    DateCase{{1995, 3, 5, 0}, "Sonntag, der  5. M\x84rz 1995"},
                    DateCase{{1995, 9, 14, 4}, "Donnerstag, der 14. September 1995"},
                    DateCase{{1995, 5, 1, 1}, "Montag, der  1. Mai 1995"},
                    DateCase{{2000, 1, 1, 6}, "Samstag, der  1. Januar 2000"},
                    DateCase{{2099, 12, 31, 4}, "Donnerstag, der 31. Dezember 2099"}));

// Donnerstag and September are the longest weekday and month names, and the day always takes two
// places, so no other date with a four-digit year is longer.
TEST(DateLine, LongestHasThirtyFourCharacters) {
  EXPECT_EQ(tika::DateLine({1995, 9, 14, 4}).size(), 34u);
}

struct ClockCase {
  uint8_t hour;
  uint8_t minute;
  const char* expected;
};

class ClockTextFormat : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTextFormat, HourBlankFilledMinuteZeroFilled) {
  EXPECT_EQ(tika::ClockText(GetParam().hour, GetParam().minute), GetParam().expected);
}

// Each text has five characters. 0:10 and 10:00 show that only a leading zero of the hour turns
// into a blank, while the minute keeps its zeros.
INSTANTIATE_TEST_SUITE_P(Times, ClockTextFormat,
                         testing::Values(ClockCase{9, 4, " 9:04"}, ClockCase{5, 9, " 5:09"},
                                         ClockCase{0, 0, " 0:00"}, ClockCase{23, 59, "23:59"},
                                         ClockCase{10, 0, "10:00"}, ClockCase{12, 30, "12:30"},
                                         ClockCase{0, 10, " 0:10"}));

}  // namespace
