/*
 * Paints small RGB images onto 32-bit canvases through MonitorPainter and checks both the pixels
 * and the row spans it returns. The painter remembers what it painted last, so the tests of
 * repeated frames call Paint twice on one painter, the first call setting the state that the
 * second is compared with. Pixel memory usually starts as a poison value, or is reset to it
 * between the calls, so that a pixel left alone can be told from one that was painted.
 */
#include "platform/host/painter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::Canvas;
using host::MonitorPainter;
using host::PictureRect;
using host::PixelFormat32;
using host::RowSpan;

// Its top byte is neither 00, as in the default format's pixels here, nor FF, as in the other
// format used below, so no painted pixel can equal it.
constexpr uint32_t kPoison = 0xDEADBEEF;

struct Surface {
  int w, h;
  std::vector<uint32_t> pixels;
  Surface(int w_, int h_) : w(w_), h(h_), pixels(size_t(w_) * h_, kPoison) {}
  // The canvas points into the vector, so it is good only while the surface lives. The last value
  // is the distance between rows in pixels, here the width itself.
  Canvas canvas() { return Canvas{pixels.data(), w, h, w}; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * w + x]; }
};

// A 2x2 screen: red, green / blue, white.
host::Image Screen() {
  host::Image img;
  img.width = 2;
  img.height = 2;
  img.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  return img;
}

constexpr uint8_t kBorder[3] = {1, 2, 3};
// The same colour as kBorder, packed as red, green, blue from the high byte down; the two must be
// changed together.
constexpr uint32_t kBorderPixel = 0x010203;
constexpr uint32_t kScreenPixels[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};

// Picture 8x6 at (1,1) on a 10x8 canvas: every screen pixel becomes 4x3.
void ExpectPainted(const Surface& s) {
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      const bool inside = x >= 1 && x < 9 && y >= 1 && y < 7;
      // For example, canvas pixel (5,4) gives row (4-1)/3 = 1 and column (5-1)/4 = 1, which is
      // white, while (4,3) gives row 0 and column 0, which is red.
      const uint32_t expected = inside ? kScreenPixels[(y - 1) / 3][(x - 1) / 4] : kBorderPixel;
      ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
    }
  }
}

TEST(MonitorPainter, FirstFrameIsPaintedWhole) {
  Surface s(10, 8);
  MonitorPainter painter;
  const auto spans = painter.Paint(Screen(), kBorder, s.canvas(), {1, 1, 8, 6}, {}, false);
  // A span is a first row and a number of rows, so this is all eight canvas rows, border included.
  EXPECT_EQ(spans, (std::vector<RowSpan>{{0, 8}}));
  ExpectPainted(s);
}

TEST(MonitorPainter, UnchangedFrameTouchesNothing) {
  Surface s(10, 8);
  MonitorPainter painter;
  painter.Paint(Screen(), kBorder, s.canvas(), {1, 1, 8, 6}, {}, false);
  // Wipes the first frame, so that any write by the second Paint shows, even one of the same
  // colours.
  std::fill(s.pixels.begin(), s.pixels.end(), kPoison);
  EXPECT_TRUE(painter.Paint(Screen(), kBorder, s.canvas(), {1, 1, 8, 6}, {}, false).empty());
  for (uint32_t p : s.pixels) ASSERT_EQ(p, kPoison);
  // Unless asked for everything (the window was exposed).
  EXPECT_EQ(painter.Paint(Screen(), kBorder, s.canvas(), {1, 1, 8, 6}, {}, true),
            (std::vector<RowSpan>{{0, 8}}));
  ExpectPainted(s);
}

TEST(MonitorPainter, OnlyChangedRowsArePainted) {
  Surface s(10, 8);
  MonitorPainter painter;
  host::Image img = Screen();
  painter.Paint(img, kBorder, s.canvas(), {1, 1, 8, 6}, {}, false);
  std::fill(s.pixels.begin(), s.pixels.end(), kPoison);
  img.At(0, 1)[1] = 128;  // blue becomes (0,128,255)
  const auto spans = painter.Paint(img, kBorder, s.canvas(), {1, 1, 8, 6}, {}, false);
  // Screen row 1 starts at canvas row 1 + 1 * 3 = 4 and is three rows high.
  EXPECT_EQ(spans, (std::vector<RowSpan>{{4, 3}}));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      uint32_t expected = kPoison;
      // The white pixel beside the changed one is painted again too, but the border columns 0 and
      // 9 keep the poison: a changed row is repainted across the picture only.
      if (y >= 4 && y < 7 && x >= 1 && x < 9) expected = x < 5 ? 0x0080FF : 0xFFFFFF;
      ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
    }
  }
}

TEST(MonitorPainter, AnythingElseChangedPaintsEverything) {
  struct Case {
    // Each case differs from the first Paint in one property, and that alone must bring back a
    // span over the whole height.
    const char* what;
    int canvas_w, canvas_h;
    PictureRect picture;
    uint8_t border[3];
    PixelFormat32 format;
  };
  const Case cases[] = {
      {"border", 10, 8, {1, 1, 8, 6}, {9, 9, 9}, {}},
      {"picture", 10, 8, {0, 0, 8, 6}, {1, 2, 3}, {}},
      {"canvas", 12, 8, {1, 1, 8, 6}, {1, 2, 3}, {}},
      {"format", 10, 8, {1, 1, 8, 6}, {1, 2, 3}, {0, 8, 16, 0xFF000000}},
  };
  for (const Case& c : cases) {
    Surface first(10, 8);
    MonitorPainter painter;
    painter.Paint(Screen(), kBorder, first.canvas(), {1, 1, 8, 6}, {}, false);
    Surface s(c.canvas_w, c.canvas_h);
    EXPECT_EQ(painter.Paint(Screen(), c.border, s.canvas(), c.picture, c.format, false),
              (std::vector<RowSpan>{{0, c.canvas_h}}))
        << c.what;
  }
}

TEST(MonitorPainter, PixelFormatAndPitch) {
  std::vector<uint32_t> pixels(16 * 4, kPoison);
  const Canvas canvas{pixels.data(), 4, 4, 16};  // rows 16 pixels apart
  MonitorPainter painter;
  // The bit positions of red, green and blue, then bits set in every pixel: red 255 at position 0
  // with 0xFF000000 gives 0xFF0000FF.
  const PixelFormat32 abgr{0, 8, 16, 0xFF000000};
  painter.Paint(Screen(), kBorder, canvas, {0, 0, 4, 4}, abgr, false);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);           // red in the low byte
  EXPECT_EQ(pixels[3], 0xFF00FF00u);           // green
  EXPECT_EQ(pixels[3 * 16], 0xFFFF0000u);      // blue
  EXPECT_EQ(pixels[3 * 16 + 3], 0xFFFFFFFFu);  // white
  EXPECT_EQ(pixels[4], kPoison);               // beyond the row: untouched
}

TEST(MonitorPainter, StretchesUnevenly) {
  // 320x200 to 640x480: every column doubled, rows 2 or 3 times.
  host::Image img;
  img.width = 320;
  img.height = 200;
  img.rgb.assign(320 * 200 * 3, 0);
  // One red pixel in each row, at the column equal to the row number, so a wrong source row or
  // column puts red in the wrong place.
  for (int y = 0; y < 200; ++y) img.At(y % 320, y)[0] = 255;
  std::vector<uint32_t> pixels(640 * 480);
  MonitorPainter painter;
  painter.Paint(img, kBorder, Canvas{pixels.data(), 640, 480, 640}, {0, 0, 640, 480}, {}, false);
  for (int y = 0; y < 480; ++y) {
    // Canvas rows 0 to 2 give source row 0, rows 3 and 4 give 1, and row 5 gives 2 (1000 / 480).
    const int sy = y * 200 / 480;
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(pixels[size_t(y) * 640 + x], x / 2 == sy ? 0xFF0000u : 0u) << x << "," << y;
    }
  }
}

TEST(MonitorPainter, PictureOutsideTheCanvasPaintsNothing) {
  Surface s(10, 8);
  MonitorPainter painter;
  // The picture would reach column 12 and row 10 on a 10x8 canvas. Although part of it would fit,
  // nothing is painted, not even the border.
  EXPECT_TRUE(painter.Paint(Screen(), kBorder, s.canvas(), {4, 4, 8, 6}, {}, false).empty());
  for (uint32_t p : s.pixels) ASSERT_EQ(p, kPoison);
}

}  // namespace
