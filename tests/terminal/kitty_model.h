// SPDX-License-Identifier: GPL-2.0-or-later
// What a kitty terminal makes of the kitty encoder's output: the images it
// holds (base64 and zlib undone) and where they are placed. Anything else in
// the output is an error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_test {

struct KittyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  int row = 0, column = 0;    // placed at this cell (0-based) ...
  int rows = 0, columns = 0;  // ... scaled to these cells
};

struct KittyScreen {
  std::map<uint32_t, KittyImage> images;
  int cursor_row = 0, cursor_column = 0;
  size_t largest_chunk = 0;  // of base64 in one command
  std::string error;         // the first thing that was wrong
};

void FeedKitty(KittyScreen& screen, std::string_view bytes);

}  // namespace terminal_test
