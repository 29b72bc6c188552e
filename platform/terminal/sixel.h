// SPDX-License-Identifier: GPL-2.0-or-later
// The picture as sixel images: after a change, bands of whole cell rows
// (and of the cell columns that hold the change) drawn again at their cell
// by cursor position, each with a palette of the DAC entries it shows.
// Sixel images paint pixels of the terminal, so the encoder scales: each
// picture pixel shows the frame pixel under it (nearest).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/pc/output_stage.h"
#include "platform/terminal/damage.h"
#include "platform/terminal/layout.h"

namespace term {

struct SixelPicture {
  SixelPlacement place;  // where it is to be
  PixelSize cell;        // one cell in pixels
  // Where the terminal shows it; nothing: the next frame is sent whole.
  std::optional<SixelPlacement> drawn;
};

// The bands a frame's damage needs, in cells of the picture (0-based from
// its top left cell), ascending; overlapping ones merged.
std::vector<CellRect> SixelBands(const SixelPicture& picture, const pc::Frame& frame,
                                 const Damage& damage);

// Appends the sixel images of the damaged bands (every band when nothing
// was drawn at this place yet): nothing when nothing changed.
void EncodeSixel(SixelPicture& picture, const pc::Frame& frame, const Damage& damage,
                 std::string& out);

}  // namespace term
