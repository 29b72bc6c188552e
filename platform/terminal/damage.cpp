// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/damage.h"

#include <algorithm>

namespace term {

// Turns the changes of a frame into areas to send again. DamageOf clips each changed row to the
// frame and joins it to the last rectangle when it lies directly below; DamagedRows then drops the
// columns and joins rectangles that touch or overlap into bands. Both compare only with the last
// entry, so they rely on ascending rows.
Damage DamageOf(const pc::FrameChanges& changes, const pc::Frame& frame) {
  Damage d;
  d.all = changes.geometry || changes.border || !changes.colours.empty();
  if (d.all) return d;
  for (const pc::RowChange& r : changes.rows) {
    const int x1 = std::min(r.x1, frame.width);
    if (r.x0 >= x1) continue;
    if (!d.rects.empty() && d.rects.back().y + d.rects.back().h == r.y) {
      FrameRect& last = d.rects.back();
      // Taken before last.x moves, as the old right edge depends on it.
      const int right = std::max(last.x + last.w, x1);
      last.x = std::min(last.x, r.x0);
      last.w = right - last.x;
      ++last.h;
    } else {
      d.rects.push_back({r.x0, r.y, x1 - r.x0, 1});
    }
  }
  return d;
}

std::vector<RowBand> DamagedRows(const Damage& damage, int frame_height) {
  if (damage.all) return {{0, frame_height}};
  std::vector<RowBand> rows;
  for (const FrameRect& r : damage.rects) {
    if (!rows.empty() && rows.back().y + rows.back().h >= r.y) {
      rows.back().h = std::max(rows.back().h, r.y + r.h - rows.back().y);
    } else {
      rows.push_back({r.y, r.h});
    }
  }
  return rows;
}

}  // namespace term
