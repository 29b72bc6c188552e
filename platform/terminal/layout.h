// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture goes in the terminal: the 4:3 monitor picture fitted to
// the terminal's size in cells and pixels and centred; the text screens at
// one cell per character.
#pragma once

#include <optional>

#include "platform/terminal/probe.h"

namespace term {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  PixelSize cell;  // one cell in pixels; 0 when the terminal does not say
};

// Cells of the terminal, 0-based.
struct CellRect {
  int column = 0;
  int row = 0;
  int columns = 0;
  int rows = 0;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The largest rectangle of cells whose pixels are 4:3, centred: for the
// kitty protocol (the terminal scales the image to it) and the block
// characters. Cells of unknown size count as twice as high as wide.
CellRect FitPicture(const TerminalSize& terminal);

// A sixel picture: its size in pixels and the cells it covers from their
// top left corner.
struct SixelPlacement {
  CellRect cells;
  PixelSize picture;
  friend bool operator==(const SixelPlacement&, const SixelPlacement&) = default;
};

// The sixel picture of a frame `frame_width` pixels wide: 4:3, as wide as
// the largest whole multiple of the frame that fits the terminal (and the
// terminal's sixel limit, when it gave one), else the largest picture that
// fits; its cells centred above the last row, which an image must not reach
// (the terminal would scroll). Nothing when the terminal's cell size is not
// known.
std::optional<SixelPlacement> FitSixel(const TerminalSize& terminal, int frame_width,
                                       PixelSize limit);

// A text screen of `columns` x `rows` characters, centred; nothing when the
// terminal is too small for it.
std::optional<CellRect> FitText(const TerminalSize& terminal, int columns, int rows);

}  // namespace term
