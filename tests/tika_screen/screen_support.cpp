// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/tika_screen/screen_support.h"

#include <sstream>

#include "platform/pc/fonts.h"
#include "tika/flow.h"

namespace screen_test {

// Turns the figure grids into expected pictures, compares captured screens with them or with font
// glyphs, and runs the calendar on a virtual PC to obtain those screens. ExpectedPicture reads a
// grid through GridColour, and PictureAt then checks the result pixel by pixel. The check helpers
// stop at the first wrong pixel and report its position. RunTika takes its screens from inside the
// program's waits, while Context gives a test the same parts without the main loop.
const Grid& GridA() {
  static const Grid g{3,
                      6,
                      {
                          ".......0...........0...",  //  6
                          "......0C0.........0C0..",  //  7
                          "......0C000......02C0..",  //  8
                          ".......0222000000AA0...",  //  9
                          "........000A0FFF000....",  // 10
                          ".........0E0F000F000...",  // 11
                          "........0EEE0FFF0F.0...",  // 12
                          "........0EEE0FFFFFF0...",  // 13
                          "........0EEE0FFF44F0...",  // 14
                          "........0EEEE0FF4000...",  // 15
                          "........0.EEEE000EF0...",  // 16
                          ".........0EEEEEEEEEF0..",  // 17
                          ".........0.EEE00EEEF0..",  // 18
                          "..........0.E0EE0000...",  // 19
                          "...........0.EEEEEEE0..",  // 20
                          "...........000.EEEFFF0.",  // 21
                          "..........0...0EEFEFF.0",  // 22
                          ".....00000EEE0EEEEFEFF0",  // 23
                          "...00.EEEEEEEEEEEEEEEE0",  // 24
                          ".00EEEEEEEEEEEEEEEEEE.0",  // 25
                          "0....................0.",  // 26
                          ".00000000000000000000..",  // 27
                      }};
  return g;
}

// Starts two rows above GridA, and its 24 rows fill the whole picture height: y 4..27 becomes
// picture rows 0..23.
const Grid& GridB() {
  static const Grid g{9,
                      4,
                      {
                          "...0..........00",  //  4
                          "..0C0........0C0",  //  5
                          "..0C0........0C0",  //  6
                          "...0A0..7.7.0A0.",  //  7
                          "....0A000000A0..",  //  8
                          ".....0A0FFF00...",  //  9
                          "....0E0F000F00..",  // 10
                          "...0EEE0FFF0F.0.",  // 11
                          "...0EEE0FFFFFF0.",  // 12
                          "...0EEE0FFF44F0.",  // 13
                          "...0EEEE0FF4000.",  // 14
                          "...0.EEEE000EF0.",  // 15
                          "...0.EEEEEEEEEF0",  // 16
                          "....0.EEE00EEEF0",  // 17
                          "..000.EE0EE0000.",  // 18
                          ".0...0.EEEEEE0..",  // 19
                          "0.EEE00.EEEFF0..",  // 20
                          "0.EEE.0.EEEFFF0.",  // 21
                          "0.EE.E.0.EEEFE0.",  // 22
                          ".0.EE.E0.EEFEFE0",  // 23
                          "..0.E.EEEEEEFEE0",  // 24
                          "..0.E0.EEEEEEE.0",  // 25
                          ".0.EE00.......0.",  // 26
                          "..000..0000000..",  // 27
                      }};
  return g;
}

// Every row must be as long as the first, because width() measures only that one and the column
// check relies on it. Digits must be upper case. In GridA, (10, 7) is column 7 of row 1, a 'C', so
// the result is 12.
int GridColour(const Grid& g, int x, int y) {
  const int col = x - g.x0;
  const int row = y - g.y0;
  if (row < 0 || row >= int(g.rows.size()) || col < 0 || col >= g.width()) return -1;
  const char c = g.rows[size_t(row)][size_t(col)];
  if (c == '.') return -1;
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// Starts from a full background, so grid dots and the margin around the figure are expected values
// too, and PictureAt compares them like drawn pixels.
Picture ExpectedPicture(const Grid& g, bool mirrored) {
  Picture p;
  for (auto& row : p) row.fill(kBackground);
  for (int row = 0; row < int(g.rows.size()); ++row) {
    for (int col = 0; col < g.width(); ++col) {
      const int x = g.x0 + col;
      const int y = g.y0 + row;
      const int c = GridColour(g, x, y);
      if (c < 0) continue;
      // The two column formulas add up to 32, the last column, so mirroring reflects about column
      // 16. Grid x 10 lands in column 12, or in column 20 when mirrored. A new grid must keep y
      // within 4..27 and both columns within 0..32.
      p[size_t(y - 4)][size_t(mirrored ? 30 - x : x + 2)] = uint8_t(c);
    }
  }
  return p;
}

testing::AssertionResult TextAt(const Screen& s, int x, int y, std::string_view text, uint8_t ink,
                                uint8_t paper, int skip) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast keeps codes from 0x80 up, such as the umlauts, from becoming negative font indexes.
    const uint8_t ch = uint8_t(text[i]);
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = pc::kFont8x8[size_t(ch) * 8 + size_t(row)];
      for (int col = 0; col < 8; ++col) {
        // The top bit of a glyph byte is its leftmost pixel.
        const bool set = bits & (0x80 >> col);
        const int px = x + int(i) * 8 + col;
        const int py = y + row;
        // Counted from the start of the text, not per character: a skip of 8 leaves out the whole
        // first cell.
        if (px < x + skip) continue;
        const uint8_t want = set ? ink : paper;
        if (s(px, py) != want) {
          return testing::AssertionFailure()
                 << "text \"" << text << "\" at (" << x << ", " << y << "): character " << i
                 << " pixel (" << px << ", " << py << ") is " << int(s(px, py)) << ", expected "
                 << int(want);
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// With x1 > x2 or y1 > y2 no pixel is looked at and the check succeeds, so the corners must be
// given in order.
testing::AssertionResult AreaIs(const Screen& s, int x1, int y1, int x2, int y2, uint8_t c) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (s(x, y) != c) {
        return testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int(s(x, y)) << ", expected " << int(c);
      }
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PictureAt(const Screen& s, int x, int y, const Picture& p) {
  for (int r = 0; r < kPictureHeight; ++r) {
    for (int c = 0; c < kPictureWidth; ++c) {
      const uint8_t want = p[size_t(r)][size_t(c)];
      if (s(x + c, y + r) != want) {
        return testing::AssertionFailure()
               << "picture at (" << x << ", " << y << "): column " << c << ", row " << r << " is "
               << int(s(x + c, y + r)) << ", expected " << int(want);
      }
    }
  }
  return testing::AssertionSuccess();
}

// Both corners are included, as in AreaIs; corners in the wrong order give 0.
int CountColour(const Screen& s, int x1, int y1, int x2, int y2, uint8_t c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += s(x, y) == c;
  }
  return n;
}

pc::MachineConfig Config(std::string tail, pc::DosDate date, pc::DosTime time) {
  pc::MachineConfig c;
  c.command_tail = std::move(tail);
  c.date = date;
  c.time = time;
  return c;
}

namespace {

// BIOS key word: scan code 1C in the high byte, ASCII carriage return in the low byte.
constexpr pc::KeyCode kEnter = 0x1C0D;
constexpr uint8_t kMode12 = 0x12;

}  // namespace

// The probe runs at the program's waits and sorts them by length, so screens are taken when
// drawing has paused. Captures stay empty if mode 12h never reaches the matching wait.
RunResult RunTika(const pc::MachineConfig& config, int passes, const PassHook& hook) {
  testing_support::VirtualPc vpc(config);
  RunResult result;
  bool graphics_seen = false;
  // Has to be queued before Run starts. With passes == 0 the comparison in the probe cannot match,
  // since the count is already at least 1 there.
  if (passes == 0) vpc.host.AddKey(testing_support::Ms(100), kEnter);
  vpc.host.SetProbe([&](pc::Machine& m, pc::Nanos until) {
    // Waits in other video modes, such as those of the greeting, neither count as passes nor leave
    // a screen.
    if (m.vga.display().number != kMode12) return;
    if (!graphics_seen) {
      graphics_seen = true;
      result.heap_used_at_first_graphics_wait = m.heap.used();
    }
    // The main loop's 300 ms wait is the only long wait on the graphics screen.
    const bool pass_wait = until >= m.clock.Now() + testing_support::Ms(250);
    // The 250 ms threshold leaves room below the 300 ms wait, so a deadline slightly nearer than
    // 300 ms still counts as a pass.
    if (pass_wait) {
      ++result.passes;
      if (result.passes == 1) result.first_pass = Screen::Of(m);
      if (hook) hook(result.passes, m);
      // Pressed after the hook, so the hook of the last pass still sees the machine without this
      // key.
      if (result.passes == passes) m.keyboard.Press(kEnter);
    } else if (result.passes == 0) {
      // Overwritten at each short wait until the first pass, which leaves the latest one.
      result.before_loop = Screen::Of(m);
    }
    result.last_graphics = Screen::Of(m);
  });
  result.exit_code = vpc.Run(tika::TikaMain);
  // Read after the program has returned but while the virtual PC still exists, so this is what the
  // run left allocated.
  result.heap_used = vpc.machine.heap.used();
  result.key_left = vpc.machine.keyboard.HasKey();
  return result;
}

// Members are initialised in the order of their declaration, so pc must stay declared first: the
// console, the graphics kit and tika are all built from its machine.
Context::Context(const pc::MachineConfig& config)
    : pc(config), console(pc.machine), graph(pc.machine), tika{pc.machine, console, graph, {}} {}

// A failed ASSERT returns only from this function, which must therefore stay void. The calling
// test carries on unless it checks for a fatal failure itself.
void Context::OpenGraphics() {
  ASSERT_GE(graph.RegisterDriver(gfx::kEgaVgaDriver), 0);
  // InitGraph takes the driver and mode as variables, and its outcome is fetched separately
  // through GraphResult. The driver has to be registered before this call.
  int driver = gfx::kDetect;
  int mode = 0;
  graph.InitGraph(driver, mode, "");
  ASSERT_EQ(graph.GraphResult(), gfx::grOk);
}

}  // namespace screen_test
