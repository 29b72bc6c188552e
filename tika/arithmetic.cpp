// SPDX-License-Identifier: GPL-2.0-or-later
// Calendar arithmetic: year selection, month lengths, the weekday of 1 January
// and the two text helpers of the panels and the header.
#include "tika/arithmetic.h"

#include "platform/pc/gregorian.h"

namespace tika {

namespace {

constexpr uint32_t kLargestDecimal = 2147483647;
constexpr uint64_t kLargestHex = 0xFFFFFFFF;

std::optional<uint8_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return uint8_t(c - '0');
  if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> ConvertNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return std::nullopt;  // nothing after the blanks, sign or "$"

  // Accumulated in 64 bits; the limits below keep it far from overflowing.
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (hex) {
      const std::optional<uint8_t> digit = HexDigit(c);
      if (!digit) return std::nullopt;
      magnitude = magnitude * 16 + *digit;
      if (magnitude > kLargestHex) return std::nullopt;
    } else {
      if (c < '0' || c > '9') return std::nullopt;
      magnitude = magnitude * 10 + uint64_t(c - '0');
      if (magnitude > kLargestDecimal) return std::nullopt;
    }
  }
  // Held as a signed 32-bit number: hexadecimal 80000000h and above read as
  // negative, and the negation wraps as the 32-bit arithmetic does.
  uint32_t bits = uint32_t(magnitude);
  if (negative) bits = 0u - bits;
  return int32_t(bits);
}

void DetermineYear(CalendarState& s, const std::vector<std::string>& arguments) {
  if (!arguments.empty()) {
    // A failed conversion gives 0; a value that a 16-bit year cannot hold is
    // rejected the same way, so the flow shows its out-of-range message.
    const int32_t value = ConvertNumber(arguments.front()).value_or(0);
    s.SelectedYear = (value >= 0 && value <= 0xFFFF) ? uint16_t(value) : 0;
  } else {
    s.SelectedYear = s.Today.Year;
  }
  if (s.SelectedYear >= 1 && s.SelectedYear <= 99) s.SelectedYear += 1900;

  // Every fourth year is a leap year, for any year: exact for 1901..2099,
  // the only years shown.
  const bool leap_year = pc::IsFourthYear(s.SelectedYear);
  s.MonthLength[0] = 0;
  for (int month = 1; month <= 12; ++month) {
    s.MonthLength[month] = uint8_t(pc::MonthDays(month, leap_year));
  }
}

bool YearIsShowable(uint16_t year) {
  return year >= 1901 && year <= 2099;
}

uint8_t JanuaryFirstWeekday(uint16_t year) {
  return pc::DayOfWeek(year, 1, 1);
}

std::string TwoDigits(uint8_t n) {
  std::string text = std::to_string(n);
  if (text.size() == 1) text.insert(text.begin(), ' ');
  text.resize(2);  // the text holds at most two characters
  return text;
}

std::string Centre(std::string_view text, uint16_t width) {
  // Callers never pass a text longer than the width; the 16-bit padding would
  // wrap around there, so such a text is returned as it is.
  if (text.size() > width) return std::string(text);
  const uint16_t pad = uint16_t(width - text.size());
  const uint16_t left = pad / 2;
  const uint16_t right = uint16_t(pad - left);
  std::string result(left, ' ');
  result += text;
  result.append(right, ' ');
  return result;
}

}  // namespace tika
