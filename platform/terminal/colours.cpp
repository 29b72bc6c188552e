// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/colours.h"

#include <algorithm>
#include <cstdlib>

#include "platform/pc/default_palettes.h"

namespace term {
namespace {

// Brings an RGB colour down to what a terminal can show and writes it as SGR parameters.
// ToTerminal picks the path by depth: 24-bit colours pass through unchanged, and the two palettes
// are searched by ColourDistance. Each result holds both the index and the RGB value that the
// index is taken to show. AppendSgrColour later reads only the one its depth needs.
constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The cube level nearest to v.
int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    // A tie keeps the lower level: 115 is 20 away from both 95 and 135 and gives 95.
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

TermColour To256(pc::Rgb8 c) {
  const int r = NearestLevel(c.red), g = NearestLevel(c.green), b = NearestLevel(c.blue);
  const pc::Rgb8 cube{kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};
  // Greys 232..255 are 8, 18, .., 238.
  const int mean = (c.red + c.green + c.blue) / 3;
  // Adding 5 rounds to the nearest step, and the clamp holds the ends. A mean of 100 gives step 9,
  // grey 98, index 241.
  const int step = std::clamp((mean - 8 + 5) / 10, 0, 23);
  const uint8_t v = uint8_t(8 + 10 * step);
  const pc::Rgb8 grey{v, v, v};
  if (ColourDistance(c, grey) < ColourDistance(c, cube))
    return {ColourDepth::k256, uint8_t(232 + step), grey};
  return {ColourDepth::k256, uint8_t(16 + 36 * r + 6 * g + b), cube};
}

// The VGA's 16 colours as mode 13h's first DAC entries hold them.
pc::Rgb8 VgaColour(int i) {
  const pc::Rgb6 c = pc::DefaultMode13Dac(uint8_t(i));
  return {pc::Expand6(c.red), pc::Expand6(c.green), pc::Expand6(c.blue)};
}

TermColour To16(pc::Rgb8 c) {
  int best = 0;
  for (int i = 1; i < 16; ++i) {
    if (ColourDistance(c, VgaColour(i)) < ColourDistance(c, VgaColour(best))) best = i;
  }
  // ANSI numbers the colours with the red and blue bits swapped.
  const int ansi = ((best & 1) << 2) | (best & 2) | ((best & 4) >> 2) | (best & 8);
  // VGA 12 (1100b) becomes ANSI 9 (1001b), while rgb stays the VGA entry's own colour.
  return {ColourDepth::k16, uint8_t(ansi), VgaColour(best)};
}

}  // namespace

int ColourDistance(pc::Rgb8 a, pc::Rgb8 b) {
  const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
  return r * r + g * g + bl * bl;
}

TermColour ToTerminal(pc::Rgb8 c, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::k16:
      return To16(c);
    case ColourDepth::k256:
      return To256(c);
    case ColourDepth::kTrue:
      break;
  }
  return {ColourDepth::kTrue, 0, c};
}

void AppendSgrColour(std::string& out, const TermColour& c, bool background) {
  switch (c.depth) {
    case ColourDepth::k16:
      // Bit 3 selects the bright range and the low three bits count within it: index 9 is 91, or
      // 101 as background.
      out += std::to_string((c.index & 8 ? (background ? 100 : 90) : (background ? 40 : 30)) +
                            (c.index & 7));
      return;
    case ColourDepth::k256:
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(c.index);
      return;
    case ColourDepth::kTrue:
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(c.rgb.red) + ';' + std::to_string(c.rgb.green) + ';' +
             std::to_string(c.rgb.blue);
      return;
  }
}

}  // namespace term
