// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures made of character cells: graphics frames as block characters
// (Unicode quadrants, or half blocks where quadrants are missing from the
// font), text screens as their own characters, so that text stays text.
// Only the cells that differ from what the terminal shows are sent, runs of
// one colour under one colour setting.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/output_stage.h"
#include "platform/terminal/colours.h"
#include "platform/terminal/damage.h"
#include "platform/terminal/layout.h"

namespace term {

// One cell as the terminal shows it.
struct Cell {
  uint8_t cp437 = 0;      // the character, in code page 437 ...
  uint8_t quadrants = 0;  // ... unless this is not 0: the quadrant block whose
                          // foreground quarters are these bits (1 top left,
                          // 2 top right, 4 bottom left, 8 bottom right)
  bool blink = false;
  TermColour fg, bg;  // a blank's foreground is its background
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A picture of cells and what of it the terminal shows.
struct CellPicture {
  CellRect place;  // where it is to be
  ColourDepth depth = ColourDepth::kTrue;
  // As the terminal shows it: where, and the cells row by row (empty:
  // nothing sent yet). A new place is drawn whole.
  CellRect placed;
  std::vector<Cell> shown;
};

enum class BlockShape : uint8_t {
  kQuadrants,  // 2x2 samples a cell
  kHalfBlocks  // 1x2 samples a cell: the upper half block
};

// The frame as blocks filling picture.place: each cell shows its samples
// (the frame pixels at their centres) in two colours, the most frequent
// ones, a third or fourth as the nearer of those. Appends what changed.
void EncodeBlocks(CellPicture& picture, BlockShape shape, const pc::Frame& frame,
                  const Damage& damage, std::string& out);

// A text page with its colours.
struct TextPage {
  int columns = 0;
  int rows = 0;
  std::span<const uint8_t> cells;    // character, attribute, row by row
  std::array<pc::Rgb8, 16> colours;  // the attribute's 16 colours as shown now
};

// The text page the machine shows, coloured as `frame` shows it: each
// attribute colour through the attribute controller's palette register to
// its DAC entry, so a fade of the DAC fades the text.
TextPage TextPageOf(const pc::Machine& m, const pc::Frame& frame);

// The page as characters (code page 437 to UTF-8) in picture.place, one
// cell each; foreground and background from the attribute, blinking with
// the terminal's own blink. `frame_height` tells the damage's rows apart.
void EncodeText(CellPicture& picture, const TextPage& page, const Damage& damage, int frame_height,
                std::string& out);

}  // namespace term
