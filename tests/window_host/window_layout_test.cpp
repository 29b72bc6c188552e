// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/window/window.h"

namespace host {
void PrintTo(const PictureRect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
}  // namespace host

namespace {

using host::PictureRect;

TEST(WindowLayout, PictureIsFourToThreeWithABorder) {
  struct Case {
    int w, h;
    PictureRect picture;
  };
  const Case cases[] = {
      {656, 496, {8, 8, 640, 480}},
      {1312, 992, {16, 16, 1280, 960}},
      {656, 1000, {8, 260, 640, 480}},  // tall: letterboxed above and below
      {100, 100, {1, 14, 97, 72}},      // below 640x480: what fits
      // Full HD: 2x (1280x960) is within an eighth of what fits (1393x1045).
      {1920, 1080, {320, 60, 1280, 960}},
      {3840, 2160, {640, 120, 2560, 1920}},  // 4x, against 2786x2090
      // 1x or 2x would fall too far short: the largest that fits.
      {1366, 768, {188, 12, 990, 743}},
      {2560, 1440, {351, 23, 1857, 1393}},
      {1300, 980, {18, 16, 1264, 948}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::PictureArea(c.w, c.h), c.picture) << c.w << "x" << c.h;
  }
}

TEST(WindowLayout, PictureAlwaysFitsWithItsBorder) {
  for (int w = 40; w <= 4000; w += 37) {
    for (int h = 30; h <= 2500; h += 29) {
      const PictureRect p = host::PictureArea(w, h);
      ASSERT_TRUE(p.h == p.w * 3 / 4 || p.w == p.h * 4 / 3) << w << "x" << h;
      // At least 8 pixels per 640 (rounded down) of border on every side.
      const int border = p.w * 8 / 640;
      ASSERT_GE(p.x, border) << w << "x" << h;
      ASSERT_GE(p.y, border) << w << "x" << h;
      ASSERT_LE(p.x + p.w + border, w) << w << "x" << h;
      ASSERT_LE(p.y + p.h + border, h) << w << "x" << h;
    }
  }
}

TEST(WindowLayout, ScaleGivesWholeMultiples) {
  EXPECT_EQ(host::WindowSize(1), (PictureRect{0, 0, 656, 496}));
  EXPECT_EQ(host::WindowSize(2), (PictureRect{0, 0, 1312, 992}));
  EXPECT_EQ(host::WindowSize(3), (PictureRect{0, 0, 1968, 1488}));
}

// The default window on a desktop of so many pixels, `f` pixels per point
// (its usable area in points is the desktop's size over f), and the picture
// that is then painted into its drawable.
TEST(WindowLayout, DefaultSizeFitsTheDesktopAndStaysSharp) {
  struct Case {
    int desktop_w, desktop_h;
    double f;
    PictureRect window;   // in points
    PictureRect picture;  // in the drawable's pixels
  };
  const Case cases[] = {
      // No HiDPI: 2x at most; 1x when that is all that fits; smaller than 1x
      // on a small display, as large as fits.
      {320, 240, 1, {0, 0, 275, 208}, {3, 3, 268, 201}},
      {640, 480, 1, {0, 0, 592, 448}, {7, 8, 577, 432}},
      {800, 600, 1, {0, 0, 656, 496}, {8, 8, 640, 480}},
      {1366, 768, 1, {0, 0, 656, 496}, {8, 8, 640, 480}},
      {1920, 1080, 1, {0, 0, 1312, 992}, {16, 16, 1280, 960}},
      {1920, 1040, 1, {0, 0, 1312, 992}, {16, 16, 1280, 960}},
      {3840, 2160, 1, {0, 0, 1312, 992}, {16, 16, 1280, 960}},  // never more than 2x
      // Two pixels per point: the same size in points where it fits, at
      // twice the pixels.
      {320, 240, 2, {0, 0, 116, 88}, {3, 3, 226, 169}},
      {640, 480, 2, {0, 0, 275, 208}, {7, 7, 536, 402}},
      {800, 600, 2, {0, 0, 328, 248}, {8, 8, 640, 480}},  // 1x pixels, close to what fits
      {1366, 768, 2, {0, 0, 465, 352}, {11, 12, 907, 680}},
      {1920, 1080, 2, {0, 0, 656, 496}, {16, 16, 1280, 960}},
      {3840, 2160, 2, {0, 0, 1312, 992}, {32, 32, 2560, 1920}},
      // A point of 1.5 pixels: 2x or 3x pixels, not 1.5x or 3.0x points.
      {1920, 1080, 1.5, {0, 0, 875, 662}, {16, 16, 1280, 960}},
      {3840, 2160, 1.5, {0, 0, 1312, 992}, {24, 24, 1920, 1440}},
      {1366, 768, 1.25, {0, 0, 769, 582}, {12, 12, 937, 702}},
  };
  for (const Case& c : cases) {
    const int usable_w = int(c.desktop_w / c.f);
    const int usable_h = int(c.desktop_h / c.f);
    const PictureRect window = host::DefaultWindowSize(usable_w, usable_h, c.f);
    EXPECT_EQ(window, c.window) << c.desktop_w << "x" << c.desktop_h << " at " << c.f;
    EXPECT_LE(window.w, usable_w);
    EXPECT_LE(window.h + 32, std::max(usable_h, 33));  // room for the title bar
    const int drawable_w = int(std::floor(window.w * c.f));
    const int drawable_h = int(std::floor(window.h * c.f));
    EXPECT_EQ(host::PictureArea(drawable_w, drawable_h), c.picture)
        << c.desktop_w << "x" << c.desktop_h << " at " << c.f;
  }
}

}  // namespace
