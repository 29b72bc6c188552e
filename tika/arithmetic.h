// SPDX-License-Identifier: GPL-2.0-or-later
// Calendar arithmetic: the year to show, month lengths, the weekday of 1
// January, the German names and the two text helpers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tika/state.h"

namespace tika {

inline constexpr std::array<std::string_view, 7> DayNames = {
    "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
// Index 1..12; "M\x84rz" is März in code page 437.
inline constexpr std::array<std::string_view, 13> MonthNames = {
    "",     "Januar", "Februar",   "M\x84rz", "April",    "Mai",     "Juni",
    "Juli", "August", "September", "Oktober", "November", "Dezember"};

// The runtime's text-to-number conversion: blanks, sign, decimal or "$"
// hexadecimal digits, the whole text consumed. nullopt when it fails.
std::optional<int32_t> ConvertNumber(std::string_view text);

// Sets SelectedYear (first argument, or Today's year) and MonthLength.
void DetermineYear(CalendarState& s, const std::vector<std::string>& arguments);
bool YearIsShowable(uint16_t year);
// 0 = Sunday; for the showable years, the only ones it is asked about.
uint8_t JanuaryFirstWeekday(uint16_t year);
std::string TwoDigits(uint8_t n);
std::string Centre(std::string_view text, uint16_t width);

}  // namespace tika
