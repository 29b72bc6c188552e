/*
 * Reads the text screen's size, cursor and cells from the machine; in other modes only the mode
 * number is filled in.
 */
#include "platform/host/text_page.h"

#include <algorithm>

namespace host {

TextScreen ReadTextScreen(const pc::Machine& m) {
  const pc::DisplayMode& d = m.vga.display();
  TextScreen s;
  s.mode = d.number;
  s.is_text = d.kind == pc::DisplayKind::kText;
  if (!s.is_text) return s;
  s.columns = d.columns;
  s.rows = d.rows;
  const uint8_t col = m.memory.Bda8(pc::bda::kCursorPos);
  const uint8_t row = m.memory.Bda8(pc::bda::kCursorPos + 1);
  // Clamped, then counted from 1: a stored column of 200 on 80 columns gives 80.
  s.cursor_col = std::min<int>(col, s.columns - 1) + 1;
  s.cursor_row = std::min<int>(row, s.rows - 1) + 1;
  // Two bytes a cell: 80 x 25 spans 4000.
  s.cells = std::span<const uint8_t>(m.vga.vram()).subspan(0, size_t(s.columns) * s.rows * 2);
  return s;
}

}  // namespace host
