// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/video_modes.h"

#include <vector>

namespace pc {

namespace {
// The order matters: StartupModeWords joins only neighbours that count up by one, so 0 to 3 must
// stay together and ascending.
constexpr uint16_t kStartupModes[] = {0x00, 0x01, 0x02, 0x03, 0x07, 0x03 + kFont8x8Flag,
                                      0x12, 0x13};
// Stops the build if a mode is listed here that IsStartupMode would refuse.
static_assert([] {
  for (const uint16_t m : kStartupModes)
    if (!IsStartupMode(m)) return false;
  return true;
}());
}  // namespace

std::span<const uint16_t> StartupModes() {
  return kStartupModes;
}

std::string_view StartupModeSummary(uint16_t n) {
  // 259 has no row in kVideoModes, so it is answered before the search.
  if (n == 0x03 + kFont8x8Flag) return "80x50 text";
  for (const VideoMode& m : kVideoModes)
    if (m.display.number == n) return m.summary;
  return "";
}

std::string StartupModeWords() {
  const auto text_25_rows = [](uint16_t n) {
    // Without the range test, 259 would be cut to 8 bits, found as mode 3 and lose its summary.
    const auto d = n < kFont8x8Flag ? FindVideoMode(uint8_t(n)) : std::nullopt;
    return d && d->kind == DisplayKind::kText && d->rows == 25;
  };
  std::vector<std::string> words;
  const std::span<const uint16_t> modes = StartupModes();
  for (size_t i = 0; i < modes.size(); ++i) {
    const uint16_t first = modes[i];
    if (!text_25_rows(first)) {
      words.push_back(std::to_string(first) + " (" + std::string(StartupModeSummary(first)) + ")");
      continue;
    }
    size_t last = i;
    while (last + 1 < modes.size() && modes[last + 1] == modes[last] + 1 &&
           text_25_rows(modes[last + 1])) {
      ++last;
    }
    // Two in a row stay separate words: i is not moved, and the next pass takes the second. For 0,
    // 1, 2, 3 last is 3, "0-3" is added, and the loop goes on at 7.
    if (last >= i + 2) {
      words.push_back(std::to_string(first) + "-" + std::to_string(modes[last]));
      i = last;
    } else {
      words.push_back(std::to_string(first));
    }
  }
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

std::string StartupModeList() {
  std::string list;
  for (const uint16_t m : kStartupModes) {
    if (!list.empty()) list += ", ";
    list += std::to_string(m);
  }
  return list;
}

}  // namespace pc
