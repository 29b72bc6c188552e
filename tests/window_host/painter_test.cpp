// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/pc/interrupts.h"
#include "platform/window/window_layout.h"
#include "tests/support/virtual_pc.h"

namespace {

using host::AxisFilter;
using host::Canvas;
using host::MonitorPainter;
using host::PictureRect;
using host::PixelFormat32;
using host::RowSpan;

constexpr uint32_t kPoison = 0xDEADBEEF;

struct Surface {
  int w, h;
  std::vector<uint32_t> pixels;
  Surface(int w_, int h_) : w(w_), h(h_), pixels(size_t(w_) * h_, kPoison) {}
  Canvas canvas() { return Canvas{pixels.data(), w, h, w}; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * w + x]; }
  void Poison() { std::fill(pixels.begin(), pixels.end(), kPoison); }
};

// A 2x2 frame: red, green / blue, white; the border is DAC entry 9.
pc::Frame Screen() {
  pc::Frame f;
  f.width = 2;
  f.height = 2;
  f.pixels = {1, 2, 3, 4};
  f.dac[1] = {255, 0, 0};
  f.dac[2] = {0, 255, 0};
  f.dac[3] = {0, 0, 255};
  f.dac[4] = {255, 255, 255};
  f.dac[9] = {1, 2, 3};
  f.border = 9;
  return f;
}

pc::FrameChanges Nothing() {
  return {};
}

constexpr uint32_t kBorderPixel = 0x010203;
constexpr uint32_t kScreenPixels[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};

// Every canvas pixel against expected(x, y).
template <typename Expected>
void ExpectPixels(const Surface& s, Expected expected) {
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) ASSERT_EQ(s.At(x, y), expected(x, y)) << x << "," << y;
  }
}

// Picture 8x6 at (1,1) on a 10x8 canvas: every frame pixel becomes 4x3.
void ExpectPainted(const Surface& s) {
  ExpectPixels(s, [](int x, int y) {
    const bool inside = x >= 1 && x < 9 && y >= 1 && y < 7;
    return inside ? kScreenPixels[(y - 1) / 3][(x - 1) / 4] : kBorderPixel;
  });
}

TEST(MonitorPainter, FirstFrameIsPaintedWhole) {
  Surface s(10, 8);
  MonitorPainter painter;
  const auto spans = painter.Paint(Screen(), Nothing(), s.canvas(), {1, 1, 8, 6}, {}, false);
  EXPECT_EQ(spans, (std::vector<RowSpan>{{0, 8}}));
  ExpectPainted(s);
}

TEST(MonitorPainter, UnchangedFrameTouchesNothing) {
  Surface s(10, 8);
  MonitorPainter painter;
  painter.Paint(Screen(), Nothing(), s.canvas(), {1, 1, 8, 6}, {}, false);
  s.Poison();
  EXPECT_TRUE(painter.Paint(Screen(), Nothing(), s.canvas(), {1, 1, 8, 6}, {}, false).empty());
  for (uint32_t p : s.pixels) ASSERT_EQ(p, kPoison);
  // Unless asked for everything (the window was exposed).
  EXPECT_EQ(painter.Paint(Screen(), Nothing(), s.canvas(), {1, 1, 8, 6}, {}, true),
            (std::vector<RowSpan>{{0, 8}}));
  ExpectPainted(s);
}

TEST(MonitorPainter, OnlyChangedRowsArePainted) {
  Surface s(10, 8);
  MonitorPainter painter;
  pc::Frame f = Screen();
  painter.Paint(f, Nothing(), s.canvas(), {1, 1, 8, 6}, {}, false);
  s.Poison();
  f.pixels[2] = 5;  // blue becomes (0,128,255)
  f.dac[5] = {0, 128, 255};
  // (Row 0 written again with the pixels it had is not listed: the adapter
  // marks no change there, see RowWrittenWithItsOwnPixelsIsLeftAlone.)
  pc::FrameChanges changes;
  changes.rows = {{1, 0, 1}};
  changes.colours.Add(5);
  const auto spans = painter.Paint(f, changes, s.canvas(), {1, 1, 8, 6}, {}, false);
  EXPECT_EQ(spans, (std::vector<RowSpan>{{4, 3}}));
  ExpectPixels(s, [](int x, int y) {
    if (y < 4 || y >= 7 || x < 1 || x >= 9) return kPoison;
    return x < 5 ? 0x0080FFu : 0xFFFFFFu;
  });
}

TEST(MonitorPainter, OnlyChangedColumnsArePainted) {
  Surface s(10, 8);
  MonitorPainter painter;
  pc::Frame f = Screen();
  painter.Paint(f, Nothing(), s.canvas(), {1, 1, 8, 6}, {}, false);
  s.Poison();
  f.pixels[3] = 1;  // white becomes red; the DAC stays
  pc::FrameChanges changes;
  changes.rows = {{1, 1, 2}};
  EXPECT_EQ(painter.Paint(f, changes, s.canvas(), {1, 1, 8, 6}, {}, false),
            (std::vector<RowSpan>{{4, 3}}));
  ExpectPixels(
      s, [](int x, int y) { return y >= 4 && y < 7 && x >= 5 && x < 9 ? 0xFF0000u : kPoison; });
}

TEST(MonitorPainter, AnythingElseChangedPaintsEverything) {
  struct Case {
    const char* what;
    int canvas_w, canvas_h;
    PictureRect picture;
    uint8_t border;
    PixelFormat32 format;
  };
  const Case cases[] = {
      {"border", 10, 8, {1, 1, 8, 6}, 1, {}},
      {"picture", 10, 8, {0, 0, 8, 6}, 9, {}},
      {"canvas", 12, 8, {1, 1, 8, 6}, 9, {}},
      {"format", 10, 8, {1, 1, 8, 6}, 9, {0, 8, 16, 0xFF000000}},
  };
  // The output stage says when the border changed.
  pc::FrameChanges border;
  border.border = true;
  for (const Case& c : cases) {
    Surface first(10, 8);
    MonitorPainter painter;
    painter.Paint(Screen(), Nothing(), first.canvas(), {1, 1, 8, 6}, {}, false);
    Surface s(c.canvas_w, c.canvas_h);
    pc::Frame f = Screen();
    f.border = c.border;
    EXPECT_EQ(painter.Paint(f, f.border == 9 ? Nothing() : border, s.canvas(), c.picture, c.format,
                            false),
              (std::vector<RowSpan>{{0, c.canvas_h}}))
        << c.what;
    EXPECT_NE(s.At(0, 0), kPoison) << c.what;
  }
}

TEST(MonitorPainter, ColourChangesRepaintTheRowsThatShowThem) {
  // Frame rows: red and green; all black; blue; black and blue. Each is
  // three canvas rows (a 2x4 frame on a 4x12 canvas).
  pc::Frame f;
  f.width = 2;
  f.height = 4;
  f.pixels = {1, 2, 0, 0, 3, 3, 0, 3};
  f.dac[1] = {255, 0, 0};
  f.dac[2] = {0, 255, 0};
  f.dac[3] = {0, 0, 255};
  const auto colour = [](uint8_t i) {
    pc::FrameChanges c;
    c.colours.Add(i);
    return c;
  };
  const auto row = [](pc::RowChange r) {
    pc::FrameChanges c;
    c.rows = {r};
    return c;
  };
  struct Case {
    const char* what;
    void (*change)(pc::Frame&);
    pc::FrameChanges changes;
    std::vector<RowSpan> spans;
  };
  const Case cases[] = {
      // A palette step: the rows showing blue, not the black ones.
      {"blue fades",
       [](pc::Frame& g) {
         g.dac[3] = {0, 0, 128};
       },
       colour(3),
       {{6, 6}}},
      {"an entry not shown",
       [](pc::Frame& g) {
         g.dac[7] = {1, 1, 1};
       },
       colour(7),
       {}},
      // A mode set that keeps the mode, the size and the DAC: the rows whose
      // pixels differ.
      {"pixels", [](pc::Frame& g) { g.pixels[3] = 2; }, row({1, 1, 2}), {{3, 3}}},
      {"nothing", [](pc::Frame&) {}, Nothing(), {}},
  };
  for (const Case& c : cases) {
    Surface s(4, 12);
    MonitorPainter painter;
    painter.Paint(f, Nothing(), s.canvas(), {0, 0, 4, 12}, {}, false);
    const std::vector<uint32_t> before = s.pixels;
    pc::Frame g = f;
    c.change(g);
    EXPECT_EQ(painter.Paint(g, c.changes, s.canvas(), {0, 0, 4, 12}, {}, false), c.spans) << c.what;
    // Every canvas row is what painting g afresh gives; rows outside the
    // spans were not written (their old pixels are g's as well).
    Surface fresh(4, 12);
    MonitorPainter other;
    other.Paint(g, Nothing(), fresh.canvas(), {0, 0, 4, 12}, {}, false);
    EXPECT_EQ(s.pixels, fresh.pixels) << c.what;
    for (int y = 0; y < 12; ++y) {
      const bool in_span = std::any_of(c.spans.begin(), c.spans.end(),
                                       [&](const RowSpan& r) { return y >= r.y && y < r.y + r.h; });
      if (!in_span) {
        for (int x = 0; x < 4; ++x)
          ASSERT_EQ(s.At(x, y), before[size_t(y) * 4 + size_t(x)]) << c.what;
      }
    }
  }
  // A row that changed its pixels shows its new colours at the next palette
  // step too (what the painter knows of a row follows its pixels).
  Surface s(4, 12);
  MonitorPainter painter;
  painter.Paint(f, Nothing(), s.canvas(), {0, 0, 4, 12}, {}, false);
  pc::Frame g = f;
  g.pixels[2] = 3;  // row 1: blue and black
  EXPECT_EQ(painter.Paint(g, row({1, 0, 1}), s.canvas(), {0, 0, 4, 12}, {}, false),
            (std::vector<RowSpan>{{3, 3}}));
  g.dac[3] = {0, 0, 64};
  EXPECT_EQ(painter.Paint(g, colour(3), s.canvas(), {0, 0, 4, 12}, {}, false),
            (std::vector<RowSpan>{{3, 9}}));
  EXPECT_EQ(s.At(0, 3), 0x000040u);
  // Only the colours changed, and the pixels of the row listed: the black
  // row is repainted for its new pixel although it shows no changed colour.
  Surface t(4, 12);
  MonitorPainter third;
  third.Paint(f, Nothing(), t.canvas(), {0, 0, 4, 12}, {}, false);
  pc::Frame h = f;
  h.dac[3] = {0, 0, 32};
  h.pixels[2] = 1;
  pc::FrameChanges colours = colour(3);
  colours.rows = {{1, 0, 1}};
  EXPECT_EQ(third.Paint(h, colours, t.canvas(), {0, 0, 4, 12}, {}, false),
            (std::vector<RowSpan>{{3, 9}}));
  EXPECT_EQ(t.At(0, 3), 0xFF0000u);
  EXPECT_EQ(t.At(0, 6), 0x000020u);
}

// Rows painted in part (only the columns that changed) next to rows alike,
// and blended rows between them: the canvas is what painting the new frame
// afresh gives.
TEST(MonitorPainter, ChangedColumnsGiveWhatAFreshPaintGives) {
  struct Case {
    int frame_w, frame_h, canvas_w, canvas_h;
  };
  // The last two have no picture row made of one frame row alone: every frame
  // row is scaled for two blends that take different columns of it.
  const Case cases[] = {{720, 400, 1312, 992},  {320, 200, 960, 600}, {640, 480, 1312, 992},
                        {320, 200, 3840, 2160}, {320, 200, 400, 320}, {720, 400, 640, 360}};
  for (const Case& c : cases) {
    pc::Frame f;
    f.width = c.frame_w;
    f.height = c.frame_h;
    for (int i = 0; i < 256; ++i)
      f.dac[size_t(i)] = {uint8_t(i * 5), uint8_t(i * 11), uint8_t(255 - i)};
    f.pixels.resize(size_t(c.frame_w) * size_t(c.frame_h));
    for (int y = 0; y < c.frame_h; ++y) {
      for (int x = 0; x < c.frame_w; ++x) {
        f.pixels[size_t(y) * size_t(c.frame_w) + size_t(x)] = uint8_t((x / 5 + (y / 6) % 2) % 4);
      }
    }
    const PictureRect picture = host::PictureArea(c.canvas_w, c.canvas_h);
    Surface s(c.canvas_w, c.canvas_h);
    MonitorPainter painter;
    painter.Paint(f, Nothing(), s.canvas(), picture, {}, false);
    // A band of rows changes: some in a few columns, one of many rows alike
    // in one pixel, one whole row; rows around them are written unchanged.
    pc::Frame g = f;
    const int band = c.frame_h / 2;
    for (int y = band; y < band + 8; ++y) {
      for (int x = 10 + y % 3; x < 10 + y % 3 + 7 * (y - band); ++x) {
        g.pixels[size_t(y) * size_t(c.frame_w) + size_t(x)] = 5;
      }
    }
    g.pixels[size_t(band + 9) * size_t(c.frame_w) + size_t(c.frame_w - 1)] = 6;
    std::fill_n(&g.pixels[size_t(band + 11) * size_t(c.frame_w)], c.frame_w, uint8_t(7));
    // The changed columns of each row as the output stage lists them, and
    // rows around them listed with columns that did not change (a text cell
    // written with what it held beside one that changed).
    pc::FrameChanges changes;
    for (int y = band - 2; y < band + 14; ++y) {
      int x0 = c.frame_w, x1 = 0;
      for (int x = 0; x < c.frame_w; ++x) {
        if (f.Index(x, y) != g.Index(x, y)) x0 = std::min(x0, x), x1 = x + 1;
      }
      if (x0 < x1) {
        changes.rows.push_back({y, x0, x1});
      } else if (y % 4 == 0) {
        changes.rows.push_back({y, 3, 3 + c.frame_w / 3});
      }
    }
    painter.Paint(g, changes, s.canvas(), picture, {}, false);
    Surface fresh(c.canvas_w, c.canvas_h);
    MonitorPainter other;
    other.Paint(g, Nothing(), fresh.canvas(), picture, {}, false);
    for (int y = 0; y < c.canvas_h; ++y) {
      for (int x = 0; x < c.canvas_w; ++x) {
        ASSERT_EQ(s.At(x, y), fresh.At(x, y))
            << c.canvas_w << "x" << c.canvas_h << " at " << x << "," << y;
      }
    }
  }
}

// A virtual PC's frames painted as the window paints them: with the output
// stage's changes, on a canvas of the frame's own size.
struct PaintedPc {
  testing_support::VirtualPc pc;
  pc::OutputStage stage;
  MonitorPainter painter;
  Surface surface;
  explicit PaintedPc(uint16_t mode)
      : pc(testing_support::StartingIn(mode)),
        surface(pc.machine.vga.display().width, pc.machine.vga.display().height) {}
  std::vector<RowSpan> Paint() {
    pc::FrameChanges changes;
    const pc::Frame& f = stage.Scan(pc.machine, &changes);
    return painter.Paint(f, changes, surface.canvas(), {0, 0, surface.w, surface.h}, {}, false);
  }
};

TEST(MonitorPainter, RowWrittenWithItsOwnPixelsIsLeftAlone) {
  PaintedPc p(18);
  pc::Vga& vga = p.pc.machine.vga;
  const std::vector<uint8_t> row0 = {1, 2, 3, 4, 5, 6, 7, 8};
  vga.SetPixels(0, 0, row0.data(), 8);
  p.Paint();
  p.surface.Poison();
  vga.SetPixels(0, 0, row0.data(), 8);  // the pixels it has
  vga.SetPixel(3, 1, 9);
  EXPECT_EQ(p.Paint(), (std::vector<RowSpan>{{1, 1}}));
  ExpectPixels(p.surface, [](int x, int y) {
    return x == 3 && y == 1 ? host::PackPixel({}, {85, 85, 255}) : kPoison;
  });
}

TEST(MonitorPainter, PaletteRegisterChangeShowsInTheNextPaint) {
  PaintedPc p(18);
  p.pc.machine.vga.SetPixel(5, 5, 9);
  p.Paint();
  EXPECT_EQ(p.surface.At(5, 5), host::PackPixel({}, {85, 85, 255}));
  pc::Registers r;
  r.ax = 0x1000;
  r.bx = 0x0409;  // colour 9 shows DAC entry 4, red
  pc::Int10(p.pc.machine, r);
  const std::vector<RowSpan> spans = p.Paint();
  EXPECT_TRUE(std::any_of(spans.begin(), spans.end(),
                          [](const RowSpan& s) { return s.y <= 5 && 5 < s.y + s.h; }));
  EXPECT_EQ(p.surface.At(5, 5), host::PackPixel({}, {170, 0, 0}));
}

TEST(MonitorPainter, PixelFormatAndPitch) {
  std::vector<uint32_t> pixels(16 * 4, kPoison);
  const Canvas canvas{pixels.data(), 4, 4, 16};  // rows 16 pixels apart
  MonitorPainter painter;
  const PixelFormat32 abgr{0, 8, 16, 0xFF000000};
  painter.Paint(Screen(), Nothing(), canvas, {0, 0, 4, 4}, abgr, false);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);           // red in the low byte
  EXPECT_EQ(pixels[3], 0xFF00FF00u);           // green
  EXPECT_EQ(pixels[3 * 16], 0xFFFF0000u);      // blue
  EXPECT_EQ(pixels[3 * 16 + 3], 0xFFFFFFFFu);  // white
  EXPECT_EQ(pixels[4], kPoison);               // beyond the row: untouched
}

TEST(MonitorPainter, WholeFactorThenFilter) {
  // 320x200 to 640x480: every column doubled; rows twice each, and between
  // some a row that blends the two.
  pc::Frame f;
  f.width = 320;
  f.height = 200;
  f.pixels.assign(320 * 200, 0);
  f.dac[1] = {255, 0, 0};
  for (int y = 0; y < 200; ++y) f.pixels[size_t(y) * 320 + size_t(y % 320)] = 1;
  std::vector<uint32_t> pixels(640 * 480);
  MonitorPainter painter;
  painter.Paint(f, Nothing(), Canvas{pixels.data(), 640, 480, 640}, {0, 0, 640, 480}, {}, false);
  AxisFilter rows;
  rows.Build(200, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint32_t red = 0;
      for (const AxisFilter::Tap* t = rows.begin(y); t != rows.end(y); ++t) {
        if (x / 2 == t->index) red += uint32_t(255 * t->weight) >> 8;
      }
      ASSERT_EQ(pixels[size_t(y) * 640 + x], red << 16) << x << "," << y;
    }
  }
}

TEST(MonitorPainter, ShrinkingAveragesWhatItCovers) {
  // 4x4 columns of black and white onto 2x2: every pixel grey.
  pc::Frame f;
  f.width = 4;
  f.height = 4;
  f.dac[1] = {255, 255, 255};
  f.pixels = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  Surface s(2, 2);
  MonitorPainter painter;
  painter.Paint(f, Nothing(), s.canvas(), {0, 0, 2, 2}, {}, false);
  for (uint32_t p : s.pixels) EXPECT_EQ(p, 0x7F7F7Fu);
}

TEST(MonitorPainter, PictureOutsideTheCanvasPaintsNothing) {
  Surface s(10, 8);
  MonitorPainter painter;
  EXPECT_TRUE(painter.Paint(Screen(), Nothing(), s.canvas(), {4, 4, 8, 6}, {}, false).empty());
  for (uint32_t p : s.pixels) ASSERT_EQ(p, kPoison);
}

}  // namespace

// The painter scales each different frame row once and copies canvas rows
// made alike; the result must be what scaling every row on its own gives:
// columns first, then rows, each a blend rounded down per byte.
TEST(MonitorPainter, RowsAlikeAreScaledOnceWithTheSamePixels) {
  struct Case {
    int frame_w, frame_h, picture_w, picture_h;
  };
  // Text 720x400, mode 13h in a 960x600 window, mode 12h doubled.
  const Case cases[] = {{720, 400, 1280, 960}, {320, 200, 773, 580}, {640, 480, 1280, 960}};
  for (const Case& c : cases) {
    pc::Frame f;
    f.width = c.frame_w;
    f.height = c.frame_h;
    for (int i = 0; i < 256; ++i)
      f.dac[size_t(i)] = {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3)};
    // Bands of rows alike (three kinds, repeating), and single rows of their
    // own between them.
    f.pixels.resize(size_t(c.frame_w) * size_t(c.frame_h));
    for (int y = 0; y < c.frame_h; ++y) {
      const int kind = y % 11 == 5 ? 3 + y : (y / 4) % 3;
      for (int x = 0; x < c.frame_w; ++x) {
        f.pixels[size_t(y) * size_t(c.frame_w) + size_t(x)] = uint8_t((x / (kind + 2) + kind) % 7);
      }
    }
    AxisFilter cols, rows;
    cols.Build(c.frame_w, c.picture_w);
    rows.Build(c.frame_h, c.picture_h);
    auto blend = [](uint32_t a, uint32_t b, int w) {
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t pa = a >> shift & 0xFF, pb = b >> shift & 0xFF;
        out |= ((pa * uint32_t(256 - w) + pb * uint32_t(w)) >> 8) << shift;
      }
      return out;
    };
    std::vector<std::vector<uint32_t>> scaled(size_t(c.frame_h));
    for (int y = 0; y < c.frame_h; ++y) {
      for (int x = 0; x < c.picture_w; ++x) {
        const AxisFilter::Tap* t = cols.begin(x);
        auto pixel = [&](int col) { return host::PackPixel({}, f.Colour(col, y)); };
        scaled[size_t(y)].push_back(cols.count(x) == 1
                                        ? pixel(t->index)
                                        : blend(pixel(t[0].index), pixel(t[1].index), t[1].weight));
      }
    }
    std::vector<uint32_t> pixels(size_t(c.picture_w) * size_t(c.picture_h), kPoison);
    MonitorPainter painter;
    painter.Paint(f, Nothing(), Canvas{pixels.data(), c.picture_w, c.picture_h, c.picture_w},
                  {0, 0, c.picture_w, c.picture_h}, {}, false);
    for (int y = 0; y < c.picture_h; ++y) {
      const AxisFilter::Tap* t = rows.begin(y);
      for (int x = 0; x < c.picture_w; ++x) {
        const uint32_t want = rows.count(y) == 1
                                  ? scaled[size_t(t->index)][size_t(x)]
                                  : blend(scaled[size_t(t[0].index)][size_t(x)],
                                          scaled[size_t(t[1].index)][size_t(x)], t[1].weight);
        ASSERT_EQ(pixels[size_t(y) * size_t(c.picture_w) + size_t(x)], want)
            << c.frame_w << "x" << c.frame_h << " at " << x << "," << y;
      }
    }
  }
}
