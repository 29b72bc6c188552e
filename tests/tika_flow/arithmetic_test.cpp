// SPDX-License-Identifier: GPL-2.0-or-later
// Calendar arithmetic: number conversion, year selection, month lengths, the
// weekday of 1 January and the two text helpers.
#include "tika/arithmetic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using tika::CalendarState;
using tika::Centre;
using tika::ConvertNumber;
using tika::DetermineYear;
using tika::JanuaryFirstWeekday;
using tika::TwoDigits;
using tika::YearIsShowable;

// Checks the calendar's arithmetic, mostly with tables of inputs and expected results. The cases
// follow the path of a command line argument: ConvertNumber turns text into a number or nothing,
// DetermineYear turns that into SelectedYear and the MonthLength table in a CalendarState, and
// YearIsShowable judges the year. The weekday of 1 January and the month lengths are also compared
// with std::chrono for 1901 to 2099. The text helpers TwoDigits and Centre are tested on their
// own, without a CalendarState.
struct ConversionCase {
  const char* text;
  std::optional<int32_t> value;
};

class ConvertNumberTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertNumberTest, GivesTheValueOrFails) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(ConvertNumber(c.text), c.value) << "text \"" << c.text << "\"";
}

// Expected for both $80000000 and -$80000000: as a 32-bit pattern it is the lowest value, and its
// negation wraps back onto itself.
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

// Blanks may come first, then one sign, then an optional $, then at least one digit up to the end
// of the text. Decimal digits may reach 2147483647 with either sign. Hexadecimal digits fill a
// 32-bit pattern that is read as signed before the sign applies, so $FFFFFFFF is -1 and -$FFFFFFFF
// is 1. Leading zeros do not count towards overflow. $7CC is 7*256 + 12*16 + 12 = 1996.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertNumberTest,
    ::testing::Values(
        // Decimal.
        ConversionCase{"0", 0}, ConversionCase{"96", 96}, ConversionCase{"1996", 1996},
        ConversionCase{"0096", 96}, ConversionCase{"+1996", 1996}, ConversionCase{"-5", -5},
        ConversionCase{"-0", 0}, ConversionCase{"2147483647", 2147483647},
        ConversionCase{"-2147483647", -2147483647}, ConversionCase{"2147483648", std::nullopt},
        ConversionCase{"-2147483648", std::nullopt},  // the magnitude decides, not the sign
        ConversionCase{"99999999999999999999", std::nullopt},
        ConversionCase{"000000000000002000", 2000},
        // Leading blanks only; other white space is a bad character.
        ConversionCase{"  1996", 1996}, ConversionCase{" -5", -5},
        ConversionCase{"\t5", std::nullopt},
        // Hexadecimal.
        ConversionCase{"$7CC", 1996}, ConversionCase{"$7cc", 1996}, ConversionCase{"$7D0", 2000},
        ConversionCase{"+$7CC", 1996}, ConversionCase{"-$7CC", -1996},
        ConversionCase{"$0000000007CC", 1996}, ConversionCase{"$7FFFFFFF", 2147483647},
        ConversionCase{"$80000000", kMin32}, ConversionCase{"$FFFFFFFF", -1},
        ConversionCase{"-$FFFFFFFF", 1}, ConversionCase{"-$80000000", kMin32},
        ConversionCase{"$100000000", std::nullopt}, ConversionCase{"$aBcDeF", 0xABCDEF},
        // Failures.
        ConversionCase{"", std::nullopt}, ConversionCase{"   ", std::nullopt},
        ConversionCase{"+", std::nullopt}, ConversionCase{"-", std::nullopt},
        ConversionCase{"$", std::nullopt}, ConversionCase{"-$", std::nullopt},
        ConversionCase{"2000x", std::nullopt}, ConversionCase{"1996 ", std::nullopt},
        ConversionCase{"- 5", std::nullopt}, ConversionCase{"--5", std::nullopt},
        ConversionCase{"$-5", std::nullopt}, ConversionCase{"1e3", std::nullopt},
        ConversionCase{"$7CG", std::nullopt}, ConversionCase{"7CC", std::nullopt},
        ConversionCase{"$$7", std::nullopt}, ConversionCase{"19.96", std::nullopt}));

// One command line with the year it selects. today_year matters only in the rows without
// arguments; selected is 0 where the argument gives no usable year.
struct YearCase {
  std::vector<std::string> arguments;
  uint16_t today_year;
  uint16_t selected;
  bool showable;
};

class DetermineYearTest : public ::testing::TestWithParam<YearCase> {};

TEST_P(DetermineYearTest, SelectsAndChecksTheYear) {
  const YearCase& c = GetParam();
  CalendarState s;
  // Today must be filled in before the call, because an empty argument list selects its year.
  s.Today.Year = c.today_year;
  DetermineYear(s, c.arguments);
  // front() on an empty vector is undefined, hence the test for the run without arguments.
  const std::string first = c.arguments.empty() ? "(none)" : c.arguments.front();
  EXPECT_EQ(s.SelectedYear, c.selected) << "argument " << first;
  EXPECT_EQ(YearIsShowable(s.SelectedYear), c.showable) << "argument " << first;
}

// Values 1 to 99 stand for 1901 to 1999, so 96 and $63 (99) give 1996 and 1999, while 100 stays
// 100. Negative numbers, numbers above 65535 and unconvertible text give 0. Other values are kept
// even when they cannot be shown: 2100 is selected as 2100 and then refused by YearIsShowable.
// Today's year gets no exemption from that range, as the 2100 row without arguments shows.
INSTANTIATE_TEST_SUITE_P(
    Arguments, DetermineYearTest,
    ::testing::Values(YearCase{{}, 1995, 1995, true}, YearCase{{}, 2100, 2100, false},
                      YearCase{{"96"}, 1995, 1996, true}, YearCase{{"1"}, 1995, 1901, true},
                      YearCase{{"99"}, 1995, 1999, true}, YearCase{{"0"}, 1995, 0, false},
                      YearCase{{"100"}, 1995, 100, false}, YearCase{{"1900"}, 1995, 1900, false},
                      YearCase{{"1901"}, 1995, 1901, true}, YearCase{{"2099"}, 1995, 2099, true},
                      YearCase{{"2100"}, 1995, 2100, false}, YearCase{{"2000x"}, 1995, 0, false},
                      YearCase{{"+1996"}, 1995, 1996, true}, YearCase{{"$7CC"}, 1995, 1996, true},
                      YearCase{{"$7D0"}, 1995, 2000, true}, YearCase{{"$63"}, 1995, 1999, true},
                      YearCase{{"  1996"}, 1995, 1996, true}, YearCase{{"-5"}, 1995, 0, false},
                      YearCase{{"-96"}, 1995, 0, false}, YearCase{{"2147483647"}, 1995, 0, false},
                      YearCase{{"2147483648"}, 1995, 0, false},
                      YearCase{{"$FFFFFFFF"}, 1995, 0, false},
                      YearCase{{"$100000000"}, 1995, 0, false}, YearCase{{""}, 1995, 0, false},
                      YearCase{{"+"}, 1995, 0, false}, YearCase{{"$"}, 1995, 0, false},
                      YearCase{{"-$7CC"}, 1995, 0, false},
                      // 65536 + 1996 does not wrap around to 1996.
                      YearCase{{"67532"}, 1995, 0, false}, YearCase{{"65535"}, 1995, 65535, false},
                      YearCase{{"65536"}, 1995, 0, false}, YearCase{{"65537"}, 1995, 0, false},
                      // $FFFFFFFF is -1, negated 1, which stands for 1901.
                      YearCase{{"-$FFFFFFFF"}, 1995, 1901, true},
                      // Only the first argument counts.
                      YearCase{{"1996", "2100"}, 1995, 1996, true},
                      YearCase{{"x", "1996"}, 1995, 0, false}));

// Divisibility by four alone decides February, so 1900 and 2100 get 29 days, unlike in the
// Gregorian calendar. Within 1901 to 2099 this does no harm: the one century year there, 2000, is
// a leap year anyway. The table is filled for refused years as well; "x" selects 0, which four
// divides, hence 29.
TEST(DetermineYear, FillsTheMonthLengthsWithoutACenturyRule) {
  struct Case {
    const char* argument;
    uint8_t february;
  };
  for (const Case c : {Case{"1901", 28}, Case{"1904", 29}, Case{"1995", 28}, Case{"1996", 29},
                       Case{"1999", 28}, Case{"2000", 29}, Case{"2096", 29}, Case{"2099", 28},
                       Case{"1900", 29}, Case{"2100", 29}, Case{"x", 29}}) {
    CalendarState s;
    DetermineYear(s, {c.argument});
    // Entry 0 is a filler so that the month number is the index; the loop below starts at 1 and
    // leaves it unchecked.
    const std::array<uint8_t, 13> expected = {0,  31, c.february, 31, 30, 31, 30,
                                              31, 31, 30,         31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
      EXPECT_EQ(s.MonthLength[m], expected[m]) << c.argument << " month " << m;
    }
  }
}

TEST(YearIsShowable, BoundsAreInclusive) {
  EXPECT_FALSE(YearIsShowable(0));
  EXPECT_FALSE(YearIsShowable(1900));
  EXPECT_TRUE(YearIsShowable(1901));
  EXPECT_TRUE(YearIsShowable(2099));
  EXPECT_FALSE(YearIsShowable(2100));
  EXPECT_FALSE(YearIsShowable(65535));
}

TEST(JanuaryFirstWeekday, AgreesWithTheGregorianCalendarForEveryShowableYear) {
  using namespace std::chrono;
  for (int y = 1901; y <= 2099; ++y) {
    const sys_days first = year_month_day{year{y}, January, day{1}};
    // c_encoding counts from 0 for Sunday to 6 for Saturday, the numbering JanuaryFirstWeekday has
    // to share.
    EXPECT_EQ(JanuaryFirstWeekday(uint16_t(y)), weekday{first}.c_encoding()) << y;

    CalendarState s;
    DetermineYear(s, {std::to_string(y)});
    const year_month_day_last feb_end{year{y}, month_day_last{February}};
    EXPECT_EQ(s.MonthLength[2], unsigned(feb_end.day())) << y;
    for (unsigned m = 1; m <= 12; ++m) {
      // The day of a year_month_day_last is worked out by the library with the full Gregorian leap
      // rule, so it is independent of the code under test.
      const year_month_day_last end{year{y}, month_day_last{month{m}}};
      EXPECT_EQ(s.MonthLength[m], unsigned(end.day())) << y << "-" << m;
    }
  }
}

// An ordinary year moves 1 January on by one weekday (365 = 52*7 + 1), a leap year by two. From
// 1901 to 1904 that is 2 + 3 = 5; from 1996 to 2000, with one leap year, 1 + 5 = 6.
TEST(JanuaryFirstWeekday, KnownYears) {
  EXPECT_EQ(JanuaryFirstWeekday(1901), 2);  // Tuesday
  EXPECT_EQ(JanuaryFirstWeekday(1904), 5);  // Friday
  EXPECT_EQ(JanuaryFirstWeekday(1995), 0);  // Sunday
  EXPECT_EQ(JanuaryFirstWeekday(1996), 1);  // Monday
  EXPECT_EQ(JanuaryFirstWeekday(2000), 6);  // Saturday
}

// Numbers of three digits keep their first two characters, not their last two: 100 gives "10" and
// 255 gives "25".
TEST(TwoDigits, PadsOneDigitWithABlankAndKeepsTwoCharacters) {
  struct Case {
    uint8_t n;
    const char* text;
  };
  for (const Case c : {Case{0, " 0"}, Case{5, " 5"}, Case{9, " 9"}, Case{10, "10"}, Case{17, "17"},
                       Case{31, "31"}, Case{99, "99"}, Case{100, "10"}, Case{255, "25"}}) {
    EXPECT_EQ(TwoDigits(c.n), c.text) << int(c.n);
  }
}

// The left side gets half of the free places, rounded down: "Mai" in 20 leaves 17, so 8 go left
// and 9 right. Length counts bytes, so \x84 takes one place and the four characters around it get
// 8 on each side.
TEST(Centre, PutsTheOddBlankToTheRight) {
  struct Case {
    std::string text;
    uint16_t width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Mai", 20, std::string(8, ' ') + "Mai" + std::string(9, ' ')},
      {"M\x84rz", 20, std::string(8, ' ') + "M\x84rz" + std::string(8, ' ')},
      {"September", 20, std::string(5, ' ') + "September" + std::string(6, ' ')},
      {"ab", 5, " ab  "},
      {"", 4, "    "},
      {"", 0, ""},
      {"abc", 3, "abc"},
      // The longest date line: 34 characters in 40 places.
      {std::string(34, 'x'), 40, "   " + std::string(34, 'x') + "   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Centre(c.text, c.width), c.expected) << '"' << c.text << "\" in " << c.width;
  }
}

// Here width minus length is negative (4 - 10 for "Donnerstag"), so there is nothing to pad, and
// the text is not cut either.
TEST(Centre, LeavesATextLongerThanTheWidthUnchanged) {
  EXPECT_EQ(Centre("Donnerstag", 4), "Donnerstag");
  EXPECT_EQ(Centre("x", 0), "x");
}

}  // namespace
