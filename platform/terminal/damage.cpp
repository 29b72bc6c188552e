// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/damage.h"

#include <algorithm>

namespace term {

Damage DamageOf(const pc::FrameChanges& changes, const pc::Frame& frame) {
  Damage d;
  d.all = changes.all;
  if (!d.all) {
    for (const pc::LineSpan& s : changes.lines) d.rects.push_back({0, s.y, frame.width, s.h});
  }
  return d;
}

std::vector<pc::LineSpan> DamagedRows(const Damage& damage, int frame_height) {
  if (damage.all) return {{0, frame_height}};
  std::vector<pc::LineSpan> rows;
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
