// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzzes the calendar's argument conversion and year selection against a
// reference written here from the rules, independently of tika/:
//
//   ConvertNumber: blanks (20h only) skipped, an optional sign, decimal digits
//   or "$" and hexadecimal digits, the whole rest consumed; a decimal
//   magnitude above 2147483647 or a hexadecimal value above 32 bits fails; the
//   value is a signed 32-bit number ($80000000 and up are negative) and "-"
//   negates it with 32-bit wrap-around. Every failure is nullopt.
//
//   DetermineYear: the first argument of the DOS command line (runs of bytes
//   above 20h), converted; a failure and every value outside 0..65535 give 0;
//   1..99 mean 1901..1999; no argument: today's year. February has 29 days
//   in years divisible by 4.
//
// Input: the first two bytes are today's year (little-endian), the rest is
// both the text for ConvertNumber and the DOS command tail.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/dos.h"
#include "tika/arithmetic.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "invariant broken: %s; input (%zu bytes):", what, input.size());
  for (unsigned char c : input) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
unsigned HexValue(char c) {
  if (IsDecimal(c)) return unsigned(c - '0');
  return unsigned((c | 0x20) - 'a' + 10);
}

// The reference: the digits are checked as a string (length and order
// against the limit after leading zeros), not by accumulating with checks.
std::optional<int32_t> ReferenceConvert(std::string_view s) {
  const size_t start = s.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  s.remove_prefix(start);
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const bool hex = !s.empty() && s.front() == '$';
  if (hex) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (hex ? !IsHex(c) : !IsDecimal(c)) return std::nullopt;
  }
  const size_t significant = s.find_first_not_of('0');
  const std::string_view digits =
      significant == std::string_view::npos ? std::string_view("0") : s.substr(significant);
  uint32_t bits = 0;
  if (hex) {
    if (digits.size() > 8) return std::nullopt;
    for (char c : digits) bits = bits << 4 | HexValue(c);
  } else {
    constexpr std::string_view kLimit = "2147483647";
    if (digits.size() > kLimit.size()) return std::nullopt;
    if (digits.size() == kLimit.size() && digits > kLimit) return std::nullopt;
    bits = uint32_t(std::strtoul(std::string(digits).c_str(), nullptr, 10));
  }
  if (negative) bits = ~bits + 1u;
  int32_t value;
  static_assert(sizeof value == sizeof bits);
  __builtin_memcpy(&value, &bits, sizeof value);
  return value;
}

// The first run of bytes above 20h, if any.
std::optional<std::string> FirstArgument(std::string_view tail) {
  size_t i = 0;
  while (i < tail.size() && uint8_t(tail[i]) <= 0x20) ++i;
  if (i == tail.size()) return std::nullopt;
  size_t j = i;
  while (j < tail.size() && uint8_t(tail[j]) > 0x20) ++j;
  return std::string(tail.substr(i, j - i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t today_year = uint16_t(data[0] | data[1] << 8);
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  // The conversion.
  const std::optional<int32_t> got = tika::ConvertNumber(text);
  const std::optional<int32_t> want = ReferenceConvert(text);
  if (got.has_value() != want.has_value())
    Fail("ConvertNumber accepts what it should not, or the reverse", text);
  if (got && *got != *want) Fail("ConvertNumber gives the wrong value", text);

  // The year selection from the same bytes as a command tail.
  const std::vector<std::string> args = pc::SplitCommandTail(std::string(text));
  const std::optional<std::string> first = FirstArgument(text);
  if (first.has_value() != !args.empty() || (first && args.front() != *first))
    Fail("SplitCommandTail's first argument", text);
  for (const std::string& a : args) {
    if (a.empty()) Fail("SplitCommandTail gives an empty argument", text);
    for (unsigned char c : a) {
      if (c <= 0x20) Fail("SplitCommandTail keeps a separator", text);
    }
  }

  tika::CalendarState state;
  state.Today.Year = today_year;
  tika::DetermineYear(state, args);
  uint32_t year = today_year;
  if (first) {
    const int32_t v = ReferenceConvert(*first).value_or(0);
    year = v >= 0 && v <= 65535 ? uint32_t(v) : 0;
  }
  if (year >= 1 && year <= 99) year += 1900;
  if (state.SelectedYear != year) Fail("DetermineYear selects the wrong year", text);
  static constexpr uint8_t kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) {
    const uint8_t days = m == 2 && year % 4 == 0 ? 29 : kDays[m];
    if (state.MonthLength[m] != days) Fail("DetermineYear's month lengths", text);
  }
  const bool showable = year >= 1901 && year <= 2099;
  if (tika::YearIsShowable(uint16_t(year)) != showable) Fail("YearIsShowable", text);
  if (showable) {
    const uint32_t d = year - 1901;
    if (tika::JanuaryFirstWeekday(uint16_t(year)) != (365 * d + d / 4 + 2) % 7)
      Fail("JanuaryFirstWeekday", text);
  }
  return 0;
}
