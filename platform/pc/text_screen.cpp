// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/text_screen.h"

#include <algorithm>

namespace pc {

// Describes the displayed text page for a host; in a graphics mode the size and cells stay empty.
TextScreen ReadTextScreen(const Machine& m) {
  const DisplayMode& d = m.vga.display();
  TextScreen s;
  s.mode = d.number;
  s.is_text = d.kind == DisplayKind::kText;
  if (!s.is_text) return s;
  s.columns = d.columns;
  s.rows = d.rows;
  const uint8_t col = m.memory.Bda8(bda::kCursorPos);
  const uint8_t row = m.memory.Bda8(bda::kCursorPos + 1);
  // From 0-based to 1-based: of 80 columns, 79 and 200 both give 80.
  s.cursor_col = std::min<int>(col, s.columns - 1) + 1;
  s.cursor_row = std::min<int>(row, s.rows - 1) + 1;
  // A view, not a copy: later writes show through.
  s.cells = std::span<const uint8_t>(m.vga.vram()).subspan(0, size_t(s.columns) * s.rows * 2);
  return s;
}

}  // namespace pc
