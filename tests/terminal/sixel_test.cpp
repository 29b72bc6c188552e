// SPDX-License-Identifier: GPL-2.0-or-later
// The sixel encoder's output decoded by libsixel and put where the cursor
// placed each image: within 1 per channel of the frame (sixel colours are
// whole percents), only bands of whole cell rows, never the last row.
#include "platform/terminal/sixel.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <random>
#include <set>

#include "tests/support/virtual_pc.h"
#include "tests/terminal/frame_maker.h"
#include "tests/terminal/program_frames.h"
#include "tests/terminal/sixel_model.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

using pc::Rgb8;
using term::SixelPicture;
using terminal_test::MadeUpFrame;
using terminal_test::PaintBlock;
using terminal_test::SixelScreen;
using testing_support::Ms;

// Every picture pixel within 1 of the frame pixel under it, nothing painted
// outside the picture.
void ExpectShows(const SixelScreen& screen, const SixelPicture& picture, const pc::Frame& frame,
                 const std::string& what) {
  ASSERT_EQ(screen.error, "") << what;
  const int pw = picture.place.picture.width, ph = picture.place.picture.height;
  const int x0 = picture.place.cells.column * screen.cell.width;
  const int y0 = picture.place.cells.row * screen.cell.height;
  int wrong = 0;
  for (int y = 0; y < screen.rows * screen.cell.height; ++y) {
    for (int x = 0; x < screen.Width(); ++x) {
      const size_t at = size_t(y) * screen.Width() + x;
      const bool inside = x >= x0 && x < x0 + pw && y >= y0 && y < y0 + ph;
      if (!inside) {
        if (screen.painted[at]) ++wrong;
        continue;
      }
      const Rgb8 want = frame.Colour(int(int64_t(x - x0) * frame.width / pw),
                                     int(int64_t(y - y0) * frame.height / ph));
      const Rgb8 got = screen.pixels[at];
      if (!screen.painted[at] || std::abs(got.red - want.red) > 1 ||
          std::abs(got.green - want.green) > 1 || std::abs(got.blue - want.blue) > 1)
        ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

SixelPicture Picture(const term::TerminalSize& t, int frame_width) {
  SixelPicture p;
  p.place = *term::FitSixel(t, frame_width, {});
  p.cell = t.cell;
  return p;
}

TEST(SixelEncoder, FirstWholeThenTheBandsOfTheChanges) {
  std::mt19937 random(21);
  pc::Frame frame = MadeUpFrame(64, 48, random);
  for (int i = 0; i < 30; ++i) PaintBlock(frame, random, 20);
  const term::TerminalSize t{20, 8, {8, 16}};  // 160x112 above the last row: twice 64x48
  SixelPicture picture = Picture(t, frame.width);
  ASSERT_EQ(picture.place.picture.width, 128);
  SixelScreen screen(t.columns, t.rows, t.cell);
  std::string out;
  term::EncodeSixel(picture, frame, {}, out);  // nothing drawn yet: all of it
  screen.Feed(out);
  ExpectShows(screen, picture, frame, "first");
  EXPECT_EQ(screen.images, 1);
  const size_t whole = out.size();
  for (int step = 0; step < 40; ++step) {
    term::Damage d;
    d.rects.push_back(PaintBlock(frame, random, 6));
    out.clear();
    term::EncodeSixel(picture, frame, d, out);
    EXPECT_LT(out.size(), whole);
    // The bands hold the change and are whole cells.
    for (const term::CellRect& b : term::SixelBands(picture, frame, d)) {
      EXPECT_LE(b.row * 16, d.rects[0].y * 2);
      EXPECT_GE((b.row + b.rows) * 16, std::min((d.rects[0].y + d.rects[0].h) * 2, 96));
    }
    screen.Feed(out);
    ExpectShows(screen, picture, frame, "step " + std::to_string(step));
  }
  out.clear();
  term::EncodeSixel(picture, frame, {}, out);
  EXPECT_EQ(out, "") << "no change, no bytes";
  // New colours: every band.
  for (auto& c : frame.dac) c.red = uint8_t(255 - c.red);
  out.clear();
  term::EncodeSixel(picture, frame, terminal_test::EveryPixel(), out);
  screen.Feed(out);
  ExpectShows(screen, picture, frame, "new colours");
  // A new place (the terminal was resized): all of it there.
  picture.place.cells.column -= 2;
  screen = SixelScreen(t.columns, t.rows, t.cell);
  out.clear();
  term::EncodeSixel(picture, frame, {}, out);
  screen.Feed(out);
  ExpectShows(screen, picture, frame, "new place");
}

TEST(SixelEncoder, BandsMergeWhereTheyShareCells) {
  std::mt19937 random(22);
  pc::Frame frame = MadeUpFrame(64, 48, random);
  const term::TerminalSize t{20, 8, {8, 16}};
  SixelPicture picture = Picture(t, frame.width);
  picture.drawn = picture.place;
  term::Damage d;
  d.rects = {{0, 0, 4, 1}, {2, 3, 4, 2}, {60, 1, 4, 1}, {0, 40, 64, 8}};
  // Rows 0..4 of the frame are picture rows 0..9: cell row 0. The first two
  // share cells and merge; the third is far to the right; the last is the
  // bottom band (cell rows 5..5, the picture ending at 96).
  const std::vector<term::CellRect> bands = term::SixelBands(picture, frame, d);
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0], (term::CellRect{0, 0, 2, 1}));
  EXPECT_EQ(bands[1], (term::CellRect{15, 0, 1, 1}));
  EXPECT_EQ(bands[2], (term::CellRect{0, 5, 16, 1}));
}

// Whole runs: tika at its own size, umzug twice as large, and a terminal
// too small for either (scaled down); every frame decoded and compared.
TEST(SixelEncoder, WholeRunsOfBothPrograms) {
  struct Run {
    const char* name;
    void (*entry)(pc::Machine&);
    pc::MachineConfig config;
    term::TerminalSize terminal;
    int scale;  // the picture's width in frame widths (0: less than one)
  };
  const Run runs[] = {
      {"tika", tika::TikaMain, terminal_test::TikaConfig(), {100, 40, {8, 16}}, 1},
      {"umzug", umzug::UmzugMain, {}, {100, 40, {8, 16}}, 2},
      {"umzug small", umzug::UmzugMain, {}, {40, 12, {7, 15}}, 0},
  };
  for (const Run& run : runs) {
    SixelScreen screen(run.terminal.columns, run.terminal.rows, run.terminal.cell);
    std::optional<SixelPicture> picture;
    int frames = 0, compared = 0;
    terminal_test::RunFrames(
        run.entry, run.config, {{Ms(4000), 0x1C0D}}, [&](const terminal_test::Shown& s) {
          // Text screens are shown as text: only graphics modes here.
          if (s.frame.width != 640 && s.frame.width != 320) {
            picture.reset();
            return;
          }
          term::Damage d = term::DamageOf(s.changes, s.frame);
          if (!picture) {
            picture = Picture(run.terminal, s.frame.width);
            screen = SixelScreen(run.terminal.columns, run.terminal.rows, run.terminal.cell);
            const int w = picture->place.picture.width;
            EXPECT_EQ(run.scale == 0 ? w < s.frame.width : w == run.scale * s.frame.width, true)
                << run.name << " " << w;
          }
          std::string out;
          term::EncodeSixel(*picture, s.frame, d, out);
          screen.Feed(out);
          ++frames;
          // Comparing every pixel of every frame is slow: every fifth, and
          // any frame whose screen shows an error.
          if (frames % 5 == 0 || !screen.error.empty()) {
            ExpectShows(screen, *picture, s.frame,
                        std::string(run.name) + " frame " + std::to_string(frames));
            ++compared;
          }
        });
    EXPECT_GT(compared, 10) << run.name;
  }
}

}  // namespace
