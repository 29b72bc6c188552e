// SPDX-License-Identifier: GPL-2.0-or-later
// Colours as a terminal is told them (SGR): 24-bit where it has them, else
// the 256-colour palette's cube and greys, else the 16 colours.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/output_stage.h"

namespace term {

enum class ColourDepth : uint8_t { k16, k256, kTrue };

// A colour in the terminal's terms: the 24-bit value, or an index into its
// palette (16..255 for 256 colours; 0..15 in ANSI order for 16).
struct TermColour {
  ColourDepth depth = ColourDepth::kTrue;
  uint8_t index = 0;
  pc::Rgb8 rgb;
  friend bool operator==(const TermColour&, const TermColour&) = default;
};

// The squared distance of two colours.
int ColourDistance(pc::Rgb8 a, pc::Rgb8 b);

// The nearest colour the depth has: the colour itself in 24 bits; the
// nearest of the 6x6x6 cube and the 24 greys (the palette's first 16 are
// the terminal's own choice, so they are left out); the nearest of the
// VGA's 16 standard colours, as the ANSI colour of the same name.
TermColour ToTerminal(pc::Rgb8 c, ColourDepth depth);

// The SGR parameters that set the colour as foreground or background
// ("38;2;r;g;b", "48;5;n", "31", "104"), appended.
void AppendSgrColour(std::string& out, const TermColour& c, bool background);

}  // namespace term
