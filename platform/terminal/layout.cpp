// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/layout.h"

#include <algorithm>

namespace term {

// Places a picture or text centred in the terminal's grid of cells, with an odd spare cell going
// to the right or the bottom. FitPicture works in whole cells and has an answer for every size,
// taking a cell as 1 by 2 when its size is unknown. FitSixel works in pixels and FitText takes a
// fixed size; these two return nothing when there is no room.
CellRect FitPicture(const TerminalSize& t) {
  const bool known = t.cell.width > 0 && t.cell.height > 0;
  const int64_t cw = known ? t.cell.width : 1, ch = known ? t.cell.height : 2;
  CellRect r;
  // From the tallest picture down, the first whose width (to the nearest
  // cell) fits: columns * cw : rows * ch = 4 : 3.
  for (int rows = std::max(t.rows, 1); rows >= 1; --rows) {
    // Adding half the divisor rounds to nearest: 24 rows of 1 by 2 cells give 387 / 6 = 64
    // columns.
    const int64_t columns = (rows * ch * 4 * 2 + 3 * cw) / (3 * cw * 2);
    if (columns <= t.columns) {
      r.rows = rows;
      r.columns = int(std::max<int64_t>(columns, 1));
      break;
    }
  }
  // Not even one row fitted at 4:3, so the shape gives way to the width.
  if (r.rows == 0) r = {0, 0, std::max(t.columns, 1), 1};
  r.column = std::max(t.columns - r.columns, 0) / 2;
  r.row = std::max(t.rows - r.rows, 0) / 2;
  return r;
}

std::optional<SixelPlacement> FitSixel(const TerminalSize& t, int frame_width, PixelSize limit) {
  if (t.cell.width <= 0 || t.cell.height <= 0 || t.rows < 2 || t.columns < 1 || frame_width <= 0)
    return std::nullopt;
  int64_t width = int64_t(t.columns) * t.cell.width;
  // The last row stays free of the picture, which is why two rows are the minimum.
  int64_t height = int64_t(t.rows - 1) * t.cell.height;
  if (limit.width > 0) width = std::min<int64_t>(width, limit.width);
  if (limit.height > 0) height = std::min<int64_t>(height, limit.height);
  // The widest 4:3 picture in width x height.
  const int64_t widest = std::min(width, height * 4 / 3);
  if (widest < 4) return std::nullopt;
  const int64_t factor = widest / frame_width;
  SixelPlacement p;
  // A whole multiple of the frame's width is preferred. With 613 pixels available, a 320 wide
  // frame stays at 320, while a 640 wide one shrinks to 613 by 459.
  const int64_t w = factor >= 1 ? factor * frame_width : widest;
  p.picture = {int(w), int(w * 3 / 4)};
  // Rounded up, so that a partly covered cell counts.
  p.cells.columns = (p.picture.width + t.cell.width - 1) / t.cell.width;
  p.cells.rows = (p.picture.height + t.cell.height - 1) / t.cell.height;
  p.cells.column = std::max(t.columns - p.cells.columns, 0) / 2;
  p.cells.row = std::max(t.rows - 1 - p.cells.rows, 0) / 2;
  return p;
}

std::optional<CellRect> FitText(const TerminalSize& t, int columns, int rows) {
  if (t.columns < columns || t.rows < rows) return std::nullopt;
  return CellRect{(t.columns - columns) / 2, (t.rows - rows) / 2, columns, rows};
}

}  // namespace term
