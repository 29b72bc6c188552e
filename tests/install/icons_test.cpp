// SPDX-License-Identifier: GPL-2.0-or-later
// The icons drawn at build time: tika's is the walking figure's first frame
// from its pixel table, umzug's the first letters of the message in the
// marquee's stripes. Read back from the build tree and checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/fonts.h"
#include "tests/support/png_file.h"
#include "tika/figure_tables.h"
#include "tika/palette.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Picture;
using testing_support::Rgb;

bool ReadPng(const fs::path& path, Picture& out) {
  return testing_support::ReadPng(path.string(), out);
}

// The icon sizes that the build made: folders "NxN" below icons/.
std::vector<int> IconSizes() {
  std::vector<int> sizes;
  const fs::path folder = fs::path(TU_BINARY_DIR) / "icons";
  if (!fs::is_directory(folder)) return sizes;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    const size_t x = name.find('x');
    if (x == std::string::npos) continue;
    const int n = std::stoi(name.substr(0, x));
    if (name == std::to_string(n) + "x" + std::to_string(n)) sizes.push_back(n);
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

fs::path IconPath(int size, const char* program) {
  return fs::path(TU_BINARY_DIR) / "icons" / (std::to_string(size) + "x" + std::to_string(size)) /
         (std::string(program) + ".png");
}

Rgb Shown(const pc::Rgb6& c) {
  auto expand = [](uint8_t v) { return uint8_t((v << 2) | (v >> 4)); };
  return {expand(c.red), expand(c.green), expand(c.blue)};
}

TEST(Icons, TheUsualSizesAreThere) {
  const std::vector<int> sizes = IconSizes();
  for (int wanted : {32, 48, 64}) {
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), wanted), sizes.end())
        << wanted << "x" << wanted;
  }
  for (int size : sizes) {
    EXPECT_TRUE(fs::is_regular_file(IconPath(size, "tika"))) << size;
    EXPECT_TRUE(fs::is_regular_file(IconPath(size, "umzug"))) << size;
  }
}

TEST(Icons, TikaIsTheFirstFigureFrameEnlargedOnTheBackground) {
  // The figure's own box: its pixels span x 3..25 and y 6..27.
  int x0 = 255, y0 = 255, x1 = 0, y1 = 0;
  std::map<std::pair<int, int>, uint8_t> colourAt;
  for (const tika::FigurePixel& p : tika::FigureA) {
    x0 = std::min<int>(x0, p.x);
    y0 = std::min<int>(y0, p.y);
    x1 = std::max<int>(x1, p.x);
    y1 = std::max<int>(y1, p.y);
    colourAt[{p.x, p.y}] = p.colour;
  }
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  const Rgb background = Shown(tika::BaseColours[6]);
  EXPECT_EQ(background, (Rgb{97, 130, 134}));

  for (int size : IconSizes()) {
    SCOPED_TRACE(size);
    Picture pic;
    ASSERT_TRUE(ReadPng(IconPath(size, "tika"), pic));
    ASSERT_EQ(pic.width, size);
    ASSERT_EQ(pic.height, size);
    // Where the figure stands: the box of every pixel off the background.
    int left = size, top = size, right = -1, bottom = -1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (pic.At(x, y) == background) continue;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, left);
    const int factor = (right - left + 1) / w;
    ASSERT_GE(factor, 1);
    EXPECT_EQ(right - left + 1, w * factor);
    EXPECT_EQ(bottom - top + 1, h * factor);
    // The largest whole factor that fits, and centred.
    EXPECT_GT((factor + 1) * std::max(w, h), size);
    EXPECT_LE(std::abs(left - (size - 1 - right)), 1);
    EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1);
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        Rgb want = background;
        if (x >= left && x <= right && y >= top && y <= bottom) {
          const auto it = colourAt.find({x0 + (x - left) / factor, y0 + (y - top) / factor});
          if (it != colourAt.end()) want = Shown(tika::BaseColours[it->second]);
        }
        wrong += pic.At(x, y) == want ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Icons, UmzugShowsMeInTheMarqueeStripes) {
  // The mode-13h default colours of palette indices 1, 3 and 9.
  const Rgb blue{0, 0, 170}, cyan{0, 170, 170}, lightBlue{85, 85, 255}, black{0, 0, 0};
  // The colours of the 17 rows of a letter on the band, top to bottom.
  const std::array<Rgb, 17> rowColour{
      blue, blue,      lightBlue, blue,      lightBlue, lightBlue, cyan,      lightBlue, cyan,
      cyan, lightBlue, cyan,      lightBlue, lightBlue, blue,      lightBlue, blue};
  // The font row that each of those rows shows.
  const std::array<int, 17> fontRow{0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
  const std::string message = "Meine";

  for (int size : IconSizes()) {
    SCOPED_TRACE(size);
    Picture pic;
    ASSERT_TRUE(ReadPng(IconPath(size, "umzug"), pic));
    ASSERT_EQ(pic.width, size);
    ASSERT_EQ(pic.height, size);
    const int factor = size / 32;
    const int letters = size / (16 * factor);
    ASSERT_GE(letters, 2);
    const int left = (size - letters * 16 * factor) / 2;
    const int top = (size - 17 * factor) / 2;
    int wrong = 0, lit = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        Rgb want = black;
        const int bx = (x - left) / factor, by = (y - top) / factor;
        if (x >= left && y >= top && bx < letters * 16 && by < 17) {
          const uint8_t code = uint8_t(message[size_t(bx / 16)]);
          const uint8_t bits = pc::kFont8x8[size_t(code) * 8 + size_t(fontRow[size_t(by)])];
          if (bits & (0x80 >> ((bx % 16) / 2))) want = rowColour[size_t(by)];
        }
        wrong += pic.At(x, y) == want ? 0 : 1;
        lit += want == black ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 40 * factor * factor);  // the letters are there at all
  }
}

}  // namespace
