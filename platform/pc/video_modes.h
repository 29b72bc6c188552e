// SPDX-License-Identifier: GPL-2.0-or-later
// The video modes of the machine: one table that the video BIOS, the text
// console, the host's options and its help all read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc/memory.h"
#include "platform/pc/vga.h"

namespace pc {

struct VideoMode {
  DisplayMode display;
  std::string_view summary;  // for help texts: "80x25 text", "640x480, 16 colours"
};

// The BIOS modes the adapter offers (INT 10h AH=00h).
inline constexpr VideoMode kVideoModes[] = {
    {{0x00, DisplayKind::kText, 40, 25, 16, kTextSegmentColour, 360, 400}, "40x25 text"},
    {{0x01, DisplayKind::kText, 40, 25, 16, kTextSegmentColour, 360, 400}, "40x25 text"},
    {{0x02, DisplayKind::kText, 80, 25, 16, kTextSegmentColour, 720, 400}, "80x25 text"},
    {{0x03, DisplayKind::kText, 80, 25, 16, kTextSegmentColour, 720, 400}, "80x25 text"},
    {{0x07, DisplayKind::kText, 80, 25, 16, kTextSegmentMono, 720, 400}, "80x25 monochrome text"},
    {{0x12, DisplayKind::kPlanar16, 80, 30, 16, kGraphicsSegment, 640, 480}, "640x480, 16 colours"},
    {{0x13, DisplayKind::kLinear256, 40, 25, 8, kGraphicsSegment, 320, 200},
     "320x200, 256 colours"},
};

// Added to a text mode's number: the mode with the 8x8 font loaded (50 rows
// on a VGA), as the text console and the start-up mode count it.
inline constexpr uint16_t kFont8x8Flag = 256;

constexpr std::optional<DisplayMode> FindVideoMode(uint8_t number) {
  for (const VideoMode& m : kVideoModes)
    if (m.display.number == number) return m.display;
  return std::nullopt;
}

constexpr bool IsTextMode(uint8_t number) {
  const auto d = FindVideoMode(number);
  return d && d->kind == DisplayKind::kText;
}

// A mode the machine can be switched on in: a BIOS mode, or 80x25 colour
// text with the 8x8 font (259).
constexpr bool IsStartupMode(uint16_t n) {
  if (n == 0x03 + kFont8x8Flag) return true;
  return n < 256 && FindVideoMode(uint8_t(n)).has_value();
}

// The start-up modes in the order help texts list them: the text modes, the
// 8x8-font mode, the graphics modes.
std::span<const uint16_t> StartupModes();
// What a start-up mode shows: "80x25 text", "80x50 text", ...
std::string_view StartupModeSummary(uint16_t n);
// "0, 1, 2, 3, 7, 259, 18, 19"
std::string StartupModeList();
// The start-up modes for a help text: "0-3, 7, 259 (80x50 text), 18 (640x480,
// 16 colours) or 19 (320x200, 256 colours)". The 25-row text modes go without
// their summary, and three or more numbers in a row as a range.
std::string StartupModeWords();

}  // namespace pc
