// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/echo.h"

#include <cstdlib>
#include <string_view>

#include "platform/host/cp437.h"
#include "platform/host/os.h"
#include "platform/pc/text_screen.h"

namespace host {
namespace {

constexpr uint8_t kNormalAttribute = 0x07;
// Text colours 0..7 (blue, green, cyan, red, ... order) as ANSI colour numbers.
constexpr uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The three codes whose code page 437 glyphs show nothing: 00h, the space and the no-break space
// FFh.
bool IsBlankGlyph(uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// The attribute as it shows: blinking is not shown, so bit 7 is dropped.
uint8_t Shown(uint8_t attr) {
  return attr & 0x7F;
}

std::string Sgr(uint8_t attr) {
  // A plain reset instead of white on black, so that ordinary text keeps the terminal's own
  // colours.
  if (attr == kNormalAttribute) return "\x1b[0m";
  const uint8_t fg = attr & 0x0F;
  const uint8_t bg = (attr >> 4) & 0x07;
  // Colours 8..15 use the bright codes from 90. Attribute 1Eh has foreground 14, so 90 + 3 = 93,
  // and background 1, so 40 + 4 = 44: the sequence is ESC[0;93;44m.
  const int fg_code = (fg < 8 ? 30 : 90) + kAnsiColour[fg & 7];
  return "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(40 + kAnsiColour[bg]) + "m";
}

// One row's cells 1..`end` (inclusive), trailing blanks trimmed.
void AppendRow(std::string& out, const pc::TextScreen& s, int row, int end, bool colours) {
  while (end >= 1) {
    const bool blank = IsBlankGlyph(s.Char(row, end));
    const bool black_background = (s.Attr(row, end) & 0x70) == 0;
    // Without colours a blank on a coloured background is invisible in the output and is trimmed;
    // with them it ends the trimming.
    if (!blank || (colours && !black_background)) break;
    --end;
  }
  // Starting from the normal attribute means that a row beginning in 07h gets no sequence.
  int current = colours ? kNormalAttribute : -1;
  for (int col = 1; col <= end; ++col) {
    // A sequence is written only where the shown attribute changes, so cells that differ in the
    // blink bit alone share one.
    if (colours && Shown(s.Attr(row, col)) != current) {
      current = Shown(s.Attr(row, col));
      out += Sgr(uint8_t(current));
    }
    AppendUtf8(out, s.Char(row, col));
  }
  // Each row ends reset: the colour does not run past the line end, and the next row can again
  // assume the normal attribute.
  if (colours && current != kNormalAttribute) out += "\x1b[0m";
}

}  // namespace

std::string EchoText(const pc::Machine& m, bool colours) {
  const pc::TextScreen s = pc::ReadTextScreen(m);
  std::string out;
  if (!s.is_text) return out;
  // Rows above the cursor each get their line end even when blank, which keeps the vertical
  // spacing.
  for (int row = 1; row < s.cursor_row; ++row) {
    AppendRow(out, s, row, s.columns, colours);
    out += '\n';
  }
  std::string last;
  // The cell under the cursor is left out. With the cursor in column 1 the end is 0, the row is
  // empty and no line is added for it.
  AppendRow(last, s, s.cursor_row, s.cursor_col - 1, colours);
  if (!last.empty()) out += last + '\n';
  return out;
}

bool WantColours(bool is_terminal, const char* term, const char* no_color) {
  if (!is_terminal) return false;
  if (no_color && *no_color) return false;
  return !(term && std::string_view(term) == "dumb");
}

bool EchoScreen(const pc::Machine& m, std::string& error) {
  const bool colours =
      WantColours(StdoutShowsColours(), std::getenv("TERM"), std::getenv("NO_COLOR"));
  return WriteStdout(EchoText(m, colours), error);
}

}  // namespace host
