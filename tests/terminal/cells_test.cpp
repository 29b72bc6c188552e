// SPDX-License-Identifier: GPL-2.0-or-later
// Cell pictures decoded by libvterm: block characters whose quarters show
// the frame's colours at their centres, text screens as their characters
// in their attribute's colours; only what changed is sent.
#include "platform/terminal/cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "platform/host/cp437.h"
#include "platform/pc/text_screen.h"
#include "tests/support/virtual_pc.h"
#include "tests/terminal/frame_maker.h"
#include "tests/terminal/program_frames.h"
#include "tests/terminal/vterm_screen.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

using pc::Rgb8;
using term::BlockShape;
using term::CellPicture;
using term::ColourDepth;
using terminal_test::MadeUpFrame;
using terminal_test::PaintBlock;
using terminal_test::VtCell;
using terminal_test::VtScreen;
using testing_support::Ms;

// The quarters each block character covers (1 top left, 2 top right,
// 4 bottom left, 8 bottom right).
const std::map<char32_t, int> kQuarters = {
    {U' ', 0},       {U'\u2598', 1},  {U'\u259D', 2},  {U'\u2580', 3},
    {U'\u2596', 4},  {U'\u258C', 5},  {U'\u259E', 6},  {U'\u259B', 7},
    {U'\u2597', 8},  {U'\u259A', 9},  {U'\u2590', 10}, {U'\u259C', 11},
    {U'\u2584', 12}, {U'\u2599', 13}, {U'\u259F', 14}, {U'\u2588', 15},
};

// Whether the model's colour (foreground or background) is `want`: by its
// palette index where the depth gives one (the palette itself is the
// terminal's), else by its RGB value.
bool Same(const VtCell& cell, bool background, const term::TermColour& want) {
  if (want.depth == ColourDepth::kTrue) return (background ? cell.bg : cell.fg) == want.rgb;
  return (background ? cell.bg_index : cell.fg_index) == want.index;
}

// The frame pixel at the centre of sample s of n across `size` pixels.
int Centre(int s, int n, int size) {
  return int((int64_t(2 * s + 1) * size) / (2 * int64_t(n)));
}

struct BlockCheck {
  int cells = 0;
  int lossy = 0;  // cells whose samples hold more than two colours
  int wrong = 0;
};

// Every cell of the picture against the frame's samples: exact where the
// cell's samples have at most two colours, one of the cell's colours where
// they have more.
BlockCheck CheckBlocks(const VtScreen& vt, const CellPicture& p, BlockShape shape,
                       const pc::Frame& frame) {
  BlockCheck r;
  const int across = shape == BlockShape::kQuadrants ? 2 : 1;
  for (int row = 0; row < p.place.rows; ++row) {
    for (int col = 0; col < p.place.columns; ++col) {
      const VtCell cell = vt.At(p.place.row + row, p.place.column + col);
      std::vector<term::TermColour> want;
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < across; ++j) {
          const int x = Centre(col * across + j, p.place.columns * across, frame.width);
          const int y = Centre(row * 2 + i, p.place.rows * 2, frame.height);
          want.push_back(term::ToTerminal(frame.Colour(x, y), p.depth));
        }
      }
      int quarters = 0;
      if (shape == BlockShape::kQuadrants) {
        const auto it = kQuarters.find(cell.glyph);
        if (it == kQuarters.end()) {
          ++r.wrong;
          continue;
        }
        quarters = it->second;
      } else {
        if (cell.glyph != U' ' && cell.glyph != U'\u2580') {
          ++r.wrong;
          continue;
        }
        quarters = cell.glyph == U' ' ? 0 : 1;
      }
      std::vector<term::TermColour> distinct;
      for (const term::TermColour& c : want) {
        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
      }
      const bool lossy = distinct.size() > 2;
      r.lossy += lossy;
      ++r.cells;
      for (size_t q = 0; q < want.size(); ++q) {
        const bool background = !(quarters & (1 << q));
        bool ok = Same(cell, background, want[q]);
        if (lossy) {
          ok = false;
          for (const term::TermColour& c : distinct) ok = ok || Same(cell, background, c);
        }
        if (!ok) {
          ++r.wrong;
          break;
        }
      }
    }
  }
  return r;
}

TEST(EncodeBlocks, QuadrantsAndHalfBlocksInEachDepth) {
  for (const BlockShape shape : {BlockShape::kQuadrants, BlockShape::kHalfBlocks}) {
    for (const ColourDepth depth : {ColourDepth::kTrue, ColourDepth::k256}) {
      std::mt19937 random(31);
      pc::Frame frame = MadeUpFrame(64, 48, random);
      for (int i = 0; i < 60; ++i) PaintBlock(frame, random, 10);
      CellPicture picture;
      picture.place = {5, 2, 32, 12};
      picture.depth = depth;
      VtScreen vt(16, 42);
      std::string out;
      term::EncodeBlocks(picture, shape, frame, terminal_test::EveryPixel(), out);
      vt.Feed(out);
      BlockCheck c = CheckBlocks(vt, picture, shape, frame);
      EXPECT_EQ(c.wrong, 0) << int(shape) << " " << int(depth);
      EXPECT_EQ(c.cells, 32 * 12);
      // Changes: only the cells they touch are sent.
      for (int step = 0; step < 30; ++step) {
        term::Damage d;
        d.rects.push_back(PaintBlock(frame, random, 5));
        out.clear();
        term::EncodeBlocks(picture, shape, frame, d, out);
        vt.Feed(out);
        c = CheckBlocks(vt, picture, shape, frame);
        EXPECT_EQ(c.wrong, 0) << int(shape) << " " << int(depth) << " step " << step;
      }
      out.clear();
      term::EncodeBlocks(picture, shape, frame, {}, out);
      EXPECT_EQ(out, "");
      // A new place (the terminal was resized): all of it there.
      picture.place = {2, 3, 32, 12};
      VtScreen moved(16, 42);
      out.clear();
      term::EncodeBlocks(picture, shape, frame, {}, out);
      moved.Feed(out);
      c = CheckBlocks(moved, picture, shape, frame);
      EXPECT_EQ(c.wrong, 0) << int(shape) << " " << int(depth) << " moved";
    }
  }
}

TEST(EncodeBlocks, OnlyChangedCellsAndRunsOfOneColour) {
  std::mt19937 random(32);
  pc::Frame frame = MadeUpFrame(64, 48, random);  // all colour 0
  CellPicture picture;
  picture.place = {0, 0, 32, 12};
  std::string out;
  term::EncodeBlocks(picture, BlockShape::kQuadrants, frame, terminal_test::EveryPixel(), out);
  // One colour: set once; each row a cursor move and its blanks.
  const size_t sgr = out.find('m');
  ASSERT_NE(sgr, std::string::npos);
  std::string want = "\x1b[1;1H" + out.substr(6, sgr + 1 - 6) + std::string(32, ' ');
  for (int row = 2; row <= 12; ++row)
    want += "\x1b[" + std::to_string(row) + ";1H" + std::string(32, ' ');
  EXPECT_EQ(out, want);
  EXPECT_EQ(out.find('m', sgr + 1), std::string::npos);
  // One sampled pixel changes: one cell is sent.
  frame.pixels[size_t(Centre(0, 24, 48)) * 64 + Centre(3, 64, 64)] = 9;
  term::Damage d;
  d.rects.push_back({0, 0, 64, 3});
  out.clear();
  term::EncodeBlocks(picture, BlockShape::kQuadrants, frame, d, out);
  VtScreen vt(12, 32);
  EXPECT_EQ(out, "\x1b[1;2H\x1b[0;38;2;" + std::to_string(frame.dac[9].red) + ";" +
                     std::to_string(frame.dac[9].green) + ";" + std::to_string(frame.dac[9].blue) +
                     ";48;2;" + std::to_string(frame.dac[0].red) + ";" +
                     std::to_string(frame.dac[0].green) + ";" + std::to_string(frame.dac[0].blue) +
                     "m\u259D");
  // A frame row no sample shows (samples are at the odd rows): nothing.
  frame.pixels[size_t(0) * 64 + 5] = 9;
  d.rects = {{0, 0, 64, 1}};
  out.clear();
  term::EncodeBlocks(picture, BlockShape::kQuadrants, frame, d, out);
  EXPECT_EQ(out, "");
}

// A made-up text page in the VGA's default colours.
struct Page {
  std::vector<uint8_t> cells;
  term::TextPage page;
  explicit Page(std::mt19937& random) : cells(80 * 25 * 2) {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = uint8_t(random() % 4 == 0 ? ' ' : random());
      cells[i + 1] = uint8_t(random());
    }
    page.columns = 80;
    page.rows = 25;
    page.cells = cells;
    for (int i = 0; i < 16; ++i) {
      page.colours[size_t(i)] = term::ToTerminal(Rgb8{uint8_t(i * 16), 0, 0}, ColourDepth::k16).rgb;
    }
    // The 16 colours as the VGA shows them by default.
    const Rgb8 vga[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                          {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                          {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                          {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) page.colours[size_t(i)] = vga[i];
  }
};

// Each cell: its character, and its attribute's colours in the depth.
void ExpectText(const VtScreen& vt, const term::TextPage& page, const term::CellRect& place,
                ColourDepth depth, const std::string& what) {
  int wrong = 0;
  for (int row = 0; row < page.rows; ++row) {
    for (int col = 0; col < page.columns; ++col) {
      const uint8_t ch = page.cells[(size_t(row) * page.columns + col) * 2];
      const uint8_t attr = page.cells[(size_t(row) * page.columns + col) * 2 + 1];
      const VtCell c = vt.At(place.row + row, place.column + col);
      const bool blank = ch == 0 || ch == ' ';
      bool ok = c.glyph == (blank ? U' ' : char32_t(host::kCp437ToUnicode[ch]));
      ok = ok && Same(c, true, term::ToTerminal(page.colours[(attr >> 4) & 7], depth));
      if (!blank) ok = ok && Same(c, false, term::ToTerminal(page.colours[attr & 15], depth));
      ok = ok && c.blink == ((attr & 0x80) != 0);
      if (depth == ColourDepth::k16) {
        // ANSI's numbers: red and blue swapped.
        const auto ansi = [](int v) { return ((v & 1) << 2) | (v & 2) | ((v & 4) >> 2) | (v & 8); };
        ok = ok && c.bg_index == ansi((attr >> 4) & 7);
        if (!blank) ok = ok && c.fg_index == ansi(attr & 15);
      }
      if (!ok && wrong++ < 3) ADD_FAILURE() << what << ": row " << row << " column " << col;
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(EncodeText, CharactersInTheirColoursInEachDepth) {
  for (const ColourDepth depth : {ColourDepth::kTrue, ColourDepth::k256, ColourDepth::k16}) {
    std::mt19937 random(41);
    Page p(random);
    CellPicture picture;
    picture.place = {3, 1, 80, 25};
    picture.depth = depth;
    VtScreen vt(27, 86);
    std::string out;
    term::EncodeText(picture, p.page, terminal_test::EveryPixel(), 400, out);
    vt.Feed(out);
    ExpectText(vt, p.page, picture.place, depth, "whole");
    // A few cells change in rows 3 and 20.
    for (const int at : {3 * 80 + 7, 3 * 80 + 8, 20 * 80 + 79}) {
      p.cells[size_t(at) * 2] = 'Q';
      p.cells[size_t(at) * 2 + 1] = 0x1E;
    }
    term::Damage d;
    d.rects = {{0, 3 * 16, 720, 16}, {0, 20 * 16, 720, 16}};
    out.clear();
    term::EncodeText(picture, p.page, d, 400, out);
    EXPECT_LT(out.size(), 120u);
    vt.Feed(out);
    ExpectText(vt, p.page, picture.place, depth, "changed");
    out.clear();
    term::EncodeText(picture, p.page, {}, 400, out);
    EXPECT_EQ(out, "");
  }
}

// Whole runs: graphics frames as quadrants, text screens as text, every
// frame encoded as a host sends it; the model's screen checked as it goes
// and at the end.
// The frame's pixels of each text cell are in the model's colours of that
// cell: a blank all background, a character its foreground and background
// (the blink phase and the cursor show one of them).
void ExpectFrameColours(const VtScreen& vt, const term::CellRect& place, const pc::Machine& m,
                        const pc::Frame& frame, const std::string& what) {
  const pc::TextScreen screen = pc::ReadTextScreen(m);
  const int w = frame.width / screen.columns, h = frame.height / screen.rows;
  int wrong = 0;
  for (int row = 0; row < screen.rows; ++row) {
    for (int col = 0; col < screen.columns; ++col) {
      const VtCell c = vt.At(place.row + row, place.column + col);
      const uint8_t ch = screen.Char(row + 1, col + 1);
      const bool blank = ch == 0 || ch == ' ';
      const bool cursor = row + 1 == screen.cursor_row && col + 1 == screen.cursor_col;
      for (int y = row * h; y < (row + 1) * h; ++y) {
        for (int x = col * w; x < (col + 1) * w; ++x) {
          const Rgb8 p = frame.Colour(x, y);
          const bool ok = p == c.bg || (!blank && p == c.fg) || cursor;
          if (!ok) ++wrong;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(CellPictures, WholeRunsOfBothPrograms) {
  struct Run {
    const char* name;
    void (*entry)(pc::Machine&);
    pc::MachineConfig config;
    ColourDepth depth;
    BlockShape shape;
    int text_frames;  // at least
  };
  const Run runs[] = {
      {"tika", tika::TikaMain, terminal_test::TikaConfig(), ColourDepth::kTrue,
       BlockShape::kQuadrants, 20},
      {"umzug", umzug::UmzugMain, {}, ColourDepth::kTrue, BlockShape::kHalfBlocks, 1},
      {"umzug in 256 colours", umzug::UmzugMain, {}, ColourDepth::k256, BlockShape::kQuadrants, 1},
  };
  const term::TerminalSize terminal{100, 40, {8, 16}};
  for (const Run& run : runs) {
    VtScreen vt(terminal.rows, terminal.columns);
    CellPicture blocks, text;
    blocks.place = term::FitPicture(terminal);
    blocks.depth = text.depth = run.depth;
    int frames = 0, text_frames = 0, lossy = 0, cells = 0;
    bool was_text = false;
    terminal_test::RunFrames(
        run.entry, run.config, {{Ms(4000), 0x1C0D}}, [&](const terminal_test::Shown& s) {
          const bool is_text = s.machine.vga.display().kind == pc::DisplayKind::kText;
          const term::Damage d = term::DamageOf(s.changes, s.frame);
          std::string out;
          if (is_text) {
            const term::TextPage page = term::TextPageOf(s.machine, s.frame);
            if (!was_text) {
              text.shown.clear();
              text.place = *term::FitText(terminal, page.columns, page.rows);
            }
            term::EncodeText(text, page, d, s.frame.height, out);
            vt.Feed(out);
            const std::string what = std::string(run.name) + " frame " + std::to_string(frames);
            ExpectText(vt, page, text.place, run.depth, what);
            if (run.depth == ColourDepth::kTrue)
              ExpectFrameColours(vt, text.place, s.machine, s.frame, what);
            ++text_frames;
          } else {
            if (was_text) blocks.shown.clear();
            term::EncodeBlocks(blocks, run.shape, s.frame, d, out);
            vt.Feed(out);
            const BlockCheck c = CheckBlocks(vt, blocks, run.shape, s.frame);
            EXPECT_EQ(c.wrong, 0) << run.name << " frame " << frames;
            lossy += c.lossy;
            cells += c.cells;
          }
          was_text = is_text;
          ++frames;
        });
    EXPECT_GE(text_frames, run.text_frames) << run.name;
    EXPECT_GT(cells, 0) << run.name;
    // Quadrants lose little on these pictures, even with the samples far
    // apart as here (a 71x40 cell picture of 640x480).
    EXPECT_LT(lossy, cells / 100) << run.name;
    RecordProperty(std::string(run.name) + "_lossy_cells_per_mille",
                   std::to_string(1000 * lossy / cells));
  }
}

}  // namespace
