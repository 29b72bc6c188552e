// SPDX-License-Identifier: GPL-2.0-or-later
// Frames made up for the encoders' tests: colour blocks on a random DAC.
#pragma once

#include <random>

#include "platform/pc/output_stage.h"
#include "platform/terminal/damage.h"

namespace terminal_test {

inline pc::Frame MadeUpFrame(int width, int height, std::mt19937& random) {
  pc::Frame f;
  f.width = width;
  f.height = height;
  f.pixels.assign(size_t(width) * height, 0);
  for (auto& c : f.dac) c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
  return f;
}

// Paints a random block of one random colour; returns where.
inline term::FrameRect PaintBlock(pc::Frame& f, std::mt19937& random, int max_side) {
  term::FrameRect r;
  r.w = 1 + int(random() % max_side);
  r.h = 1 + int(random() % max_side);
  r.x = int(random() % (f.width - std::min(r.w, f.width - 1)));
  r.y = int(random() % (f.height - std::min(r.h, f.height - 1)));
  r.w = std::min(r.w, f.width - r.x);
  r.h = std::min(r.h, f.height - r.y);
  const uint8_t colour = uint8_t(random());
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) f.pixels[size_t(y) * f.width + x] = colour;
  }
  return r;
}

// Damage of the whole frame.
inline term::Damage EveryPixel() {
  term::Damage d;
  d.all = true;
  return d;
}

}  // namespace terminal_test
