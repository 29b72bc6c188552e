// SPDX-License-Identifier: GPL-2.0-or-later
// What of a frame shown before must be drawn again after the output stage's
// changes: the rows whose pixels changed, at their columns, and the rows that
// show a DAC entry whose colour changed. For the latter a host keeps, per
// frame row, which DAC entries it shows (found from its pixels when a colour
// first changes, kept while they stay): a fade leaves the black rows alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/output_stage.h"

namespace host {

struct RowColours {
  std::vector<pc::DacSet> shows;  // per frame row
  std::vector<uint8_t> known;     // per frame row: `shows` is of its pixels
};

// The rows of `frame` to draw again after `changes`, ascending: those whose
// pixels changed at their columns, those showing a changed colour whole.
// Brings `colours` up to date. After a geometry change everything is to be
// drawn: the caller does that, and this lists nothing.
void RowsToRedraw(const pc::Frame& frame, const pc::FrameChanges& changes, RowColours& colours,
                  std::vector<pc::RowChange>& out);

}  // namespace host
