// SPDX-License-Identifier: GPL-2.0-or-later
// The text page the adapter shows, as hosts read it for the screen dump and
// the terminal echo: characters and attributes, and the cursor.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc/machine.h"

namespace pc {

struct TextScreen {
  bool is_text = false;  // false: a graphics mode is displayed
  uint8_t mode = 0;      // BIOS mode number
  int columns = 0;
  int rows = 0;
  int cursor_row = 1;  // 1-based, inside the screen
  int cursor_col = 1;
  std::span<const uint8_t> cells;  // page 0: character, attribute per cell, row by row

  uint8_t Char(int row, int col) const { return cells[size_t((row - 1) * columns + col - 1) * 2]; }
  uint8_t Attr(int row, int col) const {
    return cells[size_t((row - 1) * columns + col - 1) * 2 + 1];
  }
};

TextScreen ReadTextScreen(const Machine& m);

}  // namespace pc
