// SPDX-License-Identifier: GPL-2.0-or-later
// A virtual PC with the graphics kit opened on its VGA, as the calendar does
// it: all five drivers registered, then InitGraph with detection.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/graphics/graphics_kit.h"
#include "tests/support/virtual_pc.h"

namespace graphics_test {

inline void RegisterAllDrivers(gfx::GraphicsKit& kit) {
  for (const auto& image :
       {gfx::kAttDriver, gfx::kCgaDriver, gfx::kEgaVgaDriver, gfx::kHercDriver, gfx::kPc3270Driver})
    ASSERT_GE(kit.RegisterDriver(image), 0);
}

class OpenKit : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllDrivers(kit);
    int driver = gfx::kDetect, mode = 0;
    kit.InitGraph(driver, mode, "");
    ASSERT_EQ(kit.GraphResult(), gfx::grOk);
  }

  // Every pixel of the screen in colour `c`, as (x, y) pairs.
  std::set<std::pair<int, int>> PixelsOfColour(uint8_t c) const {
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (pc.Pixel(x, y) == c) found.insert({x, y});
    return found;
  }

  testing_support::VirtualPc pc;
  gfx::GraphicsKit kit{pc.machine};
};

}  // namespace graphics_test
