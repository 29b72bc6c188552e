// SPDX-License-Identifier: GPL-2.0-or-later
// Pixels, lines, rectangles and bars on the VGA's 640x480 planar screen,
// clipped to the viewport (the whole screen).
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/graphics/graphics_kit.h"

namespace gfx {

// Draws by turning viewport coordinates into screen ones and dropping what falls outside before
// the VGA is touched. PutPixel and Line go pixel by pixel through Plot, which asks Visible;
// Rectangle is four Line calls; Bar narrows each row with VisibleSpan and fills it in one run.
// When the kit is closed, Drawable stops these calls and leaves grNoInitGraph in result_.
bool GraphicsKit::Drawable() {
  if (!open_) result_ = grNoInitGraph;
  return open_;
}

bool GraphicsKit::Visible(int x, int y) const {
  const int sx = viewport_.x1 + x;
  const int sy = viewport_.y1 + y;
  if (sx < 0 || sy < 0 || sx >= kScreenWidth || sy >= kScreenHeight) return false;
  if (!viewport_.clip) return true;
  return sx <= viewport_.x2 && sy <= viewport_.y2;
}

bool GraphicsKit::VisibleSpan(int y, int& x0, int& x1) const {
  const int sy = viewport_.y1 + y;
  if (sy < 0 || sy >= kScreenHeight || (viewport_.clip && sy > viewport_.y2)) return false;
  const int right =
      viewport_.clip ? std::min<int>(viewport_.x2, kScreenWidth - 1) : kScreenWidth - 1;
  // Viewport column -x1 is screen column 0. A span wholly outside ends with x0 above x1: 650..700
  // in the default viewport becomes 650..639, so the result is false.
  x0 = std::max(x0, -int(viewport_.x1));
  x1 = std::min(x1, right - viewport_.x1);
  return x0 <= x1;
}

void GraphicsKit::Plot(int x, int y, uint8_t colour) {
  if (Visible(x, y)) m_.vga.SetPixel(viewport_.x1 + x, viewport_.y1 + y, colour);
}

void GraphicsKit::PutPixel(int16_t x, int16_t y, uint16_t colour) {
  if (!Drawable()) return;
  Plot(x, y, uint8_t(colour));
}

// A closed kit or a hidden pixel reads as 0, just like a pixel of colour 0, and result_ stays
// untouched.
uint8_t GraphicsKit::GetPixel(int16_t x, int16_t y) const {
  if (!open_ || !Visible(x, y)) return 0;
  return m_.vga.Pixel(viewport_.x1 + x, viewport_.y1 + y);
}

// Bresenham's line, always stepped from the end with the smaller coordinate on
// the major axis, so that a line and its reverse cover the same pixels.
void GraphicsKit::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!Drawable()) return;
  const uint8_t c = uint8_t(colour_);
  int ax = x1, ay = y1, bx = x2, by = y2;
  const int dx = std::abs(bx - ax);
  const int dy = std::abs(by - ay);
  if (dx >= dy) {
    if (ax > bx) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    const int step = by >= ay ? 1 : -1;
    // The sign of d decides when to change row, and a tie at 0 stays on the row. From (0,0) to
    // (4,2) d starts at 0 and the line covers (0,0), (1,0), (2,1), (3,1), (4,2).
    int d = 2 * dy - dx;
    for (int x = ax, y = ay; x <= bx; ++x) {
      Plot(x, y, c);
      if (d > 0) {
        y += step;
        d -= 2 * dx;
      }
      d += 2 * dy;
    }
  } else {
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    const int step = bx >= ax ? 1 : -1;
    int d = 2 * dx - dy;
    for (int y = ay, x = ax; y <= by; ++y) {
      Plot(x, y, c);
      if (d > 0) {
        x += step;
        d -= 2 * dy;
      }
      d += 2 * dx;
    }
  }
}

void GraphicsKit::Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

void GraphicsKit::Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!Drawable()) return;
  // An empty fill still paints, with colour 0, and ignores fill_colour_.
  const uint8_t c = fill_pattern_ == kEmptyFill ? 0 : uint8_t(fill_colour_);
  // Only the part on the screen is visited; Plot clips the rest.
  const int left = std::max<int>(std::min(x1, x2), -viewport_.x1);
  const int right = std::min<int>(std::max(x1, x2), kScreenWidth - 1 - viewport_.x1);
  const int top = std::max<int>(std::min(y1, y2), -viewport_.y1);
  const int bottom = std::min<int>(std::max(y1, y2), kScreenHeight - 1 - viewport_.y1);
  for (int y = top; y <= bottom; ++y) {
    // VisibleSpan narrows its arguments in place, so each row needs fresh copies.
    int x0 = left, x1 = right;
    if (VisibleSpan(y, x0, x1))
      m_.vga.FillPixels(viewport_.x1 + x0, viewport_.y1 + y, x1 - x0 + 1, c);
  }
}

}  // namespace gfx
