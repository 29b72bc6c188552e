// SPDX-License-Identifier: GPL-2.0-or-later
// Build-time icon maker for tika: the first frame of the walking figure,
// plotted from its own pixel table onto the calendar's background colour and
// enlarged by a whole factor, as square PNG files.
//
//   icongen_tika SIZE FILE [SIZE FILE]...
//
// The figure is cut to the box of its pixels, enlarged by the largest whole
// factor that fits SIZE and centred (an odd spare pixel goes to the right and
// to the bottom). Colours are the calendar's sixteen base colours, each 6-bit
// DAC value v shown as (v << 2) | (v >> 4).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/png.h"
#include "tika/figure_tables.h"
#include "tika/palette.h"

namespace {

constexpr uint8_t kBackground = 6;

struct Box {
  int left, top, width, height;
};

constexpr Box FigureBox() {
  int x0 = 255, y0 = 255, x1 = 0, y1 = 0;
  for (const tika::FigurePixel& p : tika::FigureA) {
    x0 = std::min<int>(x0, p.x);
    y0 = std::min<int>(y0, p.y);
    x1 = std::max<int>(x1, p.x);
    y1 = std::max<int>(y1, p.y);
  }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void Paint(host::Image& image, int x, int y, int factor, uint8_t colour) {
  const pc::Rgb6 c = tika::BaseColours[colour];
  for (int dy = 0; dy < factor; ++dy) {
    for (int dx = 0; dx < factor; ++dx) {
      image.Set(x + dx, y + dy, {pc::Expand6(c.red), pc::Expand6(c.green), pc::Expand6(c.blue)});
    }
  }
}

bool MakeIcon(int size, const std::string& path) {
  constexpr Box box = FigureBox();
  const int factor = size / std::max(box.width, box.height);
  if (factor < 1) {
    std::fprintf(stderr, "icongen_tika: %d pixels cannot hold the %dx%d figure\n", size, box.width,
                 box.height);
    return false;
  }
  host::Image image;
  image.Resize(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) Paint(image, x, y, 1, kBackground);
  }
  const int left = (size - box.width * factor) / 2;
  const int top = (size - box.height * factor) / 2;
  for (const tika::FigurePixel& p : tika::FigureA) {
    Paint(image, left + (p.x - box.left) * factor, top + (p.y - box.top) * factor, factor,
          p.colour);
  }
  std::string error;
  if (!host::WritePng(image, path, error)) {
    std::fprintf(stderr, "icongen_tika: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: icongen_tika SIZE FILE [SIZE FILE]...\n");
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024 || !MakeIcon(size, argv[i + 1])) return 1;
  }
  return 0;
}
