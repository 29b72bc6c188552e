// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host's choices: when it is the default, what the text
// screens need, how graphics are drawn and in how many colours.
#include <gtest/gtest.h>

#include "platform/terminal/run_terminal.h"
#include "platform/terminal/terminal_host.h"

namespace {

using host::TerminalWay;
using term::Capabilities;
using term::Drawing;

// The expected value is true only on a terminal, and there only when no display is named or no
// window host is built.
TEST(TerminalHostChoice, TheDefaultHost) {
  struct Case {
    const char* display;
    const char* wayland;
    bool window_built;
    bool on_terminal;
    bool terminal;
  };
  // Null and "" both count as no display. The rows with ":0" differ in the two flags: with a
  // window built the display wins, without one the terminal does, and off a terminal the answer is
  // false either way.
  const Case cases[] = {
      {nullptr, nullptr, true, true, true},   {"", "", true, true, true},
      {":0", nullptr, true, true, false},     {nullptr, "wayland-0", true, true, false},
      {nullptr, nullptr, true, false, false}, {":0", nullptr, false, true, true},
      {":0", nullptr, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(term::TerminalByDefault(c.display, c.wayland, c.window_built, c.on_terminal),
              c.terminal)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
        << c.window_built << c.on_terminal;
  }
}

TEST(TerminalHostChoice, TheTextScreensNeed) {
  // The mode is 16 bits wide because 259 does not fit in a byte; it is also the one row that needs
  // more than 25 rows of text.
  const std::pair<uint16_t, std::pair<int, int>> cases[] = {
      {0, {40, 25}}, {1, {40, 25}},  {2, {80, 25}},  {3, {80, 25}},
      {7, {80, 25}}, {18, {80, 25}}, {19, {80, 25}}, {259, {80, 50}}};
  for (const auto& [mode, need] : cases) {
    const term::TextNeed n = term::TextNeedFor(mode);
    EXPECT_EQ(n.columns, need.first) << mode;
    EXPECT_EQ(n.rows, need.second) << mode;
  }
}

// Under kAuto the answers decide; a way named outright is taken even where they speak against it,
// as kKitty is with plain capabilities and no answer.
TEST(TerminalHostChoice, TheDrawing) {
  Capabilities kitty;
  kitty.kitty_graphics = true;
  // Both are set so that the first kAuto row shows kitty's graphics preferred to sixel.
  kitty.sixel = true;
  Capabilities sixel;
  sixel.sixel = true;
  const Capabilities plain;
  const term::PixelSize cell{8, 16}, unknown{};
  struct Case {
    TerminalWay way;
    Capabilities caps;
    bool answered;
    term::PixelSize cell;
    Drawing drawing;
  };
  // Sixel needs a known cell size, so `unknown` turns the third row into quadrants. In the fifth,
  // the capabilities are set but the probe was not answered, so they do not count and half blocks
  // are drawn.
  const Case cases[] = {
      {TerminalWay::kAuto, kitty, true, cell, Drawing::kKitty},
      {TerminalWay::kAuto, sixel, true, cell, Drawing::kSixel},
      {TerminalWay::kAuto, sixel, true, unknown, Drawing::kQuadrants},
      {TerminalWay::kAuto, plain, true, cell, Drawing::kQuadrants},
      {TerminalWay::kAuto, kitty, false, cell, Drawing::kHalfBlocks},
      {TerminalWay::kKitty, plain, false, unknown, Drawing::kKitty},
      {TerminalWay::kSixel, kitty, true, cell, Drawing::kSixel},
      {TerminalWay::kBlocks, kitty, true, cell, Drawing::kQuadrants},
      {TerminalWay::kText, kitty, true, cell, Drawing::kHalfBlocks},
  };
  for (const Case& c : cases) {
    // The way is printed as a number because a scoped enum has no stream output of its own.
    EXPECT_EQ(term::ChooseDrawing(c.way, c.caps, c.answered, c.cell), c.drawing)
        << int(c.way) << " " << c.answered;
  }
}

// Either source is enough for true colour: one of the two known strings, or a capability when the
// string is null.
TEST(TerminalHostChoice, TheColours) {
  Capabilities kitty;
  kitty.kitty_graphics = true;
  const Capabilities plain;
  EXPECT_EQ(term::ChooseDepth("truecolor", plain), term::ColourDepth::kTrue);
  EXPECT_EQ(term::ChooseDepth("24bit", plain), term::ColourDepth::kTrue);
  EXPECT_EQ(term::ChooseDepth(nullptr, kitty), term::ColourDepth::kTrue);
  Capabilities told;
  told.true_colour = true;
  EXPECT_EQ(term::ChooseDepth(nullptr, told), term::ColourDepth::kTrue);
  // With no capability to help, null, empty and unknown strings all fall back to 256 colours;
  // "yes" shows that being set is not enough.
  EXPECT_EQ(term::ChooseDepth(nullptr, plain), term::ColourDepth::k256);
  EXPECT_EQ(term::ChooseDepth("", plain), term::ColourDepth::k256);
  EXPECT_EQ(term::ChooseDepth("yes", plain), term::ColourDepth::k256);
}

}  // namespace
