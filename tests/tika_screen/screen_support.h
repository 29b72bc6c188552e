// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the calendar screen tests: the figure grids transcribed as text,
// expected pictures built from them, text checks against the 8x8 font, and
// whole runs of the calendar with a hook at every pass of its main loop.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"
#include "tests/support/virtual_pc.h"
#include "tika/state.h"

namespace screen_test {

// A figure frame as drawn on paper: one string per y, one character per x from
// x0; a hexadecimal digit is a colour, a dot no pixel.
struct Grid {
  int x0;
  int y0;
  std::vector<std::string_view> rows;
  int width() const { return int(rows.front().size()); }
};
const Grid& GridA();
const Grid& GridB();
// The colour at (x, y) of the grid, or -1 where it has no pixel.
int GridColour(const Grid& g, int x, int y);

inline constexpr uint8_t kBackground = 6;
inline constexpr int kPictureWidth = 33;
inline constexpr int kPictureHeight = 24;
using Picture = std::array<std::array<uint8_t, kPictureWidth>, kPictureHeight>;  // [row][column]
// A captured picture as it must look: entry (x, y) at column x + 2 (or 30 - x
// when mirrored), row y - 4, colour 6 elsewhere.
Picture ExpectedPicture(const Grid& g, bool mirrored);

// A copy of the mode-12h screen.
struct Screen {
  std::vector<uint8_t> pixels;
  static Screen Of(const pc::Machine& m) { return Screen{m.vga.vram()}; }
  // Checked: a screen that was never captured fails the test instead of
  // crashing it.
  uint8_t operator()(int x, int y) const { return pixels.at(size_t(y) * 640 + size_t(x)); }
  bool empty() const { return pixels.empty(); }
};

// The 8x8 glyphs of `text` with the first cell's top-left at (x, y): every
// set bit of pc::kFont8x8 in `ink`, every clear bit in `paper`. The first
// `skip` pixel columns are not looked at (a panel edge runs through them).
testing::AssertionResult TextAt(const Screen& s, int x, int y, std::string_view text, uint8_t ink,
                                uint8_t paper, int skip = 0);
// Every pixel of the rectangle (both corners included) has colour c.
testing::AssertionResult AreaIs(const Screen& s, int x1, int y1, int x2, int y2, uint8_t c);
// The 33 x 24 pixels with top-left (x, y) equal the picture.
testing::AssertionResult PictureAt(const Screen& s, int x, int y, const Picture& p);
// Pixels of colour c in the rectangle.
int CountColour(const Screen& s, int x1, int y1, int x2, int y2, uint8_t c);

// A whole run of tika::TikaMain on the virtual PC.
struct RunResult {
  int exit_code = -1;
  int passes = 0;        // main-loop passes that reached their 300 ms wait
  Screen first_pass;     // the screen during the first pass's wait
  Screen before_loop;    // the screen at the last wait before the first pass
  Screen last_graphics;  // the screen at the last wait in mode 12h
  uint32_t heap_used = 0;
  uint32_t heap_used_at_first_graphics_wait = 0;
  bool key_left = false;  // a key still in the buffer after the end
};
// Called during the wait of every pass (1-based), after UpdateClock and
// DrawFigureStep of that pass.
using PassHook = std::function<void(int pass, pc::Machine&)>;
// Runs the calendar; a key (Enter) arrives during the wait of pass `passes`,
// or, with passes == 0, during the greeting.
RunResult RunTika(const pc::MachineConfig& config, int passes, const PassHook& hook = {});

pc::MachineConfig Config(std::string tail, pc::DosDate date = {1995, 3, 5, 0},
                         pc::DosTime time = {9, 4, 0, 0});

// The calendar's operations on a machine of their own: console and graphics
// kit opened as the program does it, state filled by the test.
struct Context {
  testing_support::VirtualPc pc;
  con::TextConsole console;
  gfx::GraphicsKit graph;
  tika::Tika tika;
  explicit Context(const pc::MachineConfig& config = {});
  // Registers the EGA/VGA driver and opens mode 12h.
  void OpenGraphics();
  Screen Shot() const { return Screen::Of(pc.machine); }
};

}  // namespace screen_test
