// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/video_modes.h"

namespace pc {

namespace {
constexpr uint16_t kStartupModes[] = {0x00, 0x01, 0x02, 0x03, 0x07, 0x03 + kFont8x8Flag,
                                      0x12, 0x13};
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
  if (n == 0x03 + kFont8x8Flag) return "80x50 text";
  for (const VideoMode& m : kVideoModes)
    if (m.display.number == n) return m.summary;
  return "";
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
