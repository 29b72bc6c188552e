// SPDX-License-Identifier: GPL-2.0-or-later
// Colours in the terminal's terms: exact in 24 bits, the nearest of the
// palette in 256, the VGA's 16 as ANSI's.
#include "platform/terminal/colours.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using pc::Rgb8;
using term::ColourDepth;

// xterm's palette entries 16..255: the 6x6x6 cube and 24 greys.
Rgb8 Xterm256(int i) {
  // Entries 232 to 255 are greys in steps of 10, so 232 gives 8 and 255 gives 238. Pure black and
  // white come from the cube.
  if (i >= 232) {
    const uint8_t v = uint8_t(8 + 10 * (i - 232));
    return {v, v, v};
  }
  // The cube counts in base 6 with red as the highest digit. Index 196 gives c = 180, so the
  // levels are 5, 0 and 0, which is 255, 0, 0.
  const int c = i - 16;
  // The levels are 0, 95, 135, 175, 215 and 255. The first step is wider than the rest, so zero
  // needs its own case.
  const auto level = [](int v) { return uint8_t(v == 0 ? 0 : 55 + 40 * v); };
  return {level(c / 36), level(c / 6 % 6), level(c % 6)};
}

TEST(ToTerminal, TrueColourIsExact) {
  const Rgb8 c{12, 200, 255};
  const term::TermColour t = term::ToTerminal(c, ColourDepth::kTrue);
  EXPECT_EQ(t.rgb, c);
  EXPECT_EQ(t.depth, ColourDepth::kTrue);
}

TEST(ToTerminal, TheNearestOf256) {
  // The fixed seed makes a failing colour come up again on the next run.
  std::mt19937 random(3);
  for (int trial = 0; trial < 3000; ++trial) {
    const Rgb8 c{uint8_t(random()), uint8_t(random()), uint8_t(random())};
    const term::TermColour t = term::ToTerminal(c, ColourDepth::k256);
    // The first 16 entries differ between terminals and users, so none of them may be chosen, and
    // Xterm256 has no colours for them.
    ASSERT_GE(t.index, 16);
    EXPECT_EQ(t.rgb, Xterm256(t.index));
    int best = 1 << 30;
    for (int i = 16; i < 256; ++i) best = std::min(best, term::ColourDistance(c, Xterm256(i)));
    // Distances are compared rather than indices, so when two entries are equally near either one
    // passes.
    EXPECT_EQ(term::ColourDistance(c, t.rgb), best)
        << int(c.red) << "," << int(c.green) << "," << int(c.blue);
  }
}

TEST(ToTerminal, TheVgaColoursAsAnsi) {
  // VGA colour number, its colour, its ANSI number.
  struct Case {
    Rgb8 colour;
    int ansi;
  };
  // The rows follow the VGA's numbers. There blue is bit 0 and red bit 2, in ANSI the other way
  // round, so VGA 1 (blue) becomes 4 and VGA 6 (brown) becomes 3.
  const Case cases[] = {
      {{0, 0, 0}, 0},     {{0, 0, 170}, 4},     {{0, 170, 0}, 2},     {{0, 170, 170}, 6},
      {{170, 0, 0}, 1},   {{170, 0, 170}, 5},   {{170, 85, 0}, 3},    {{170, 170, 170}, 7},
      {{85, 85, 85}, 8},  {{85, 85, 255}, 12},  {{85, 255, 85}, 10},  {{85, 255, 255}, 14},
      {{255, 85, 85}, 9}, {{255, 85, 255}, 13}, {{255, 255, 85}, 11}, {{255, 255, 255}, 15},
      {{160, 10, 5}, 1},  {{20, 20, 20}, 0},  // near ones
  };
  for (const Case& c : cases) {
    EXPECT_EQ(term::ToTerminal(c.colour, ColourDepth::k16).index, c.ansi)
        << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
  }
}

TEST(AppendSgrColour, EachDepthsForm) {
  struct Case {
    Rgb8 colour;
    ColourDepth depth;
    bool background;
    const char* want;
  };
  // In 16 colours a background is 10 above its foreground, and the bright half starts at 90 or
  // 100: 85, 85, 255 is ANSI 12, so as a background it is 100 + 4. The grey 128 is entry 244
  // exactly, as 8 + 10 * 12 = 128.
  const Case cases[] = {
      {{1, 2, 3}, ColourDepth::kTrue, false, "38;2;1;2;3"},
      {{255, 0, 0}, ColourDepth::kTrue, true, "48;2;255;0;0"},
      {{255, 0, 0}, ColourDepth::k256, false, "38;5;196"},
      {{128, 128, 128}, ColourDepth::k256, true, "48;5;244"},
      {{170, 0, 0}, ColourDepth::k16, false, "31"},
      {{85, 85, 255}, ColourDepth::k16, true, "104"},
      {{255, 255, 255}, ColourDepth::k16, false, "97"},
      {{0, 0, 0}, ColourDepth::k16, true, "40"},
  };
  for (const Case& c : cases) {
    std::string s;
    term::AppendSgrColour(s, term::ToTerminal(c.colour, c.depth), c.background);
    EXPECT_EQ(s, c.want);
  }
}

}  // namespace
