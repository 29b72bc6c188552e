// SPDX-License-Identifier: GPL-2.0-or-later
// What of the frame the terminal has to be sent again.
#pragma once

#include <vector>

#include "platform/pc/output_stage.h"

namespace term {

// Frame pixels: columns x..x+w-1 of rows y..y+h-1.
struct FrameRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Frame rows y..y+h-1.
struct RowBand {
  int y = 0;
  int h = 0;
  friend bool operator==(const RowBand&, const RowBand&) = default;
};

// Every pixel (the size or the colours changed), or the rectangles whose
// pixels changed, in ascending rows.
struct Damage {
  bool all = false;
  std::vector<FrameRect> rects;
  bool Any() const { return all || !rects.empty(); }
};

// The output stage's changes as damage: a change of the geometry, the DAC or
// the border makes every pixel count; adjacent changed rows make one
// rectangle over the columns that changed in any of them.
Damage DamageOf(const pc::FrameChanges& changes, const pc::Frame& frame);

// The frame rows of `damage` (every one of `frame_height` when it is all),
// ascending, as bands.
std::vector<RowBand> DamagedRows(const Damage& damage, int frame_height);

}  // namespace term
