// SPDX-License-Identifier: GPL-2.0-or-later
// Video BIOS text output: cursor (AH=02h/03h), scrolling (06h), characters
// (09h, 0Ah) and teletype (0Eh), on text screens and on graphics screens.
#include <algorithm>

#include "platform/pc/video_services.h"

namespace pc::video {

namespace {

bool IsText(const Machine& m) {
  return m.vga.display().kind == DisplayKind::kText;
}

// A cell is two bytes, the character and then its attribute. With 80 columns, row 1, column 5 lies
// at offset (80 + 5) * 2 = 170.
FarPtr CellAt(const Machine& m, int row, int col) {
  const DisplayMode& d = m.vga.display();
  return FarPtr{d.text_segment, uint16_t((row * d.columns + col) * 2)};
}

// Graphics character cell: the glyph in colour `colour`, the rest of the cell
// in colour 0; bit 7 of the colour combines by exclusive or instead.
void DrawGlyph(Machine& m, int row, int col, uint8_t ch, uint8_t colour) {
  const DisplayMode& d = m.vga.display();
  const bool exclusive = colour & 0x80;
  if (d.kind == DisplayKind::kPlanar16) {
    const int h = 16;
    for (int y = 0; y < h; ++y) {
      // Sixteen bytes a glyph, one for each pixel row from the top, so character 0x41 starts 1040
      // bytes into the font. Bit 7 is the leftmost pixel.
      const uint8_t bits =
          m.memory.Read8({kRomFont8x16.segment, uint16_t(kRomFont8x16.offset + ch * 16 + y)});
      for (int x = 0; x < 8; ++x) {
        const int px = col * 8 + x, py = row * h + y;
        // Pixels beyond the 640x480 picture are skipped.
        if (px >= 640 || py >= 480) continue;
        const bool set = bits & (0x80 >> x);
        // Only the glyph's own pixels are touched here and the background stays, so drawing the
        // same character twice restores the picture.
        if (exclusive) {
          if (set) m.vga.SetPixel(px, py, m.vga.Pixel(px, py) ^ (colour & 0x0F));
        } else {
          m.vga.SetPixel(px, py, set ? colour & 0x0F : 0);
        }
      }
    }
  } else if (d.kind == DisplayKind::kLinear256) {
    for (int y = 0; y < 8; ++y) {
      const uint8_t bits =
          m.memory.Read8({kRomFont8x8.segment, uint16_t(kRomFont8x8.offset + ch * 8 + y)});
      for (int x = 0; x < 8; ++x) {
        // One byte a pixel and 320 a line: the top left pixel of row 1, column 2 is at 8 * 320 +
        // 16 = 2576.
        const FarPtr p{kGraphicsSegment, uint16_t((row * 8 + y) * 320 + col * 8 + x)};
        const bool set = bits & (0x80 >> x);
        if (exclusive) {
          if (set) m.memory.Write8(p, m.memory.Read8(p) ^ (colour & 0x7F));
        } else {
          m.memory.Write8(p, set ? colour : 0);
        }
      }
    }
  }
}

void WriteCharacter(Machine& m, int row, int col, uint8_t ch, std::optional<uint8_t> attr,
                    uint8_t colour) {
  if (IsText(m)) {
    const FarPtr cell = CellAt(m, row, col);
    m.memory.Write8(cell, ch);
    // Without a value the attribute byte is left alone, so the new character shows in the colours
    // the cell already had.
    if (attr) m.memory.Write8({cell.segment, uint16_t(cell.offset + 1)}, *attr);
  } else {
    DrawGlyph(m, row, col, ch, colour);
  }
}

}  // namespace

// Works in character cells in every mode; move and blank turn a cell into one text word or a block
// of pixels. The corners are inclusive.
void ScrollUp(Machine& m, int n, uint8_t fill, int r1, int c1, int r2, int c2) {
  const DisplayMode& d = m.vga.display();
  // Callers may pass a corner beyond the screen, such as row 255; it is cut to the last row and
  // column. A window that is then empty changes nothing.
  r2 = std::min<int>(r2, d.rows - 1);
  c2 = std::min<int>(c2, d.columns - 1);
  if (r1 > r2 || c1 > c2) return;
  const int height = r2 - r1 + 1;
  // With n equal to the height no row has a source inside the window, so the loop below blanks
  // them all. That is how 0 clears the window.
  if (n <= 0 || n > height) n = height;
  const int cell_h = d.kind == DisplayKind::kText ? 1 : d.char_height;
  const int cell_w = d.kind == DisplayKind::kText ? 1 : 8;
  auto move = [&](int to_row, int from_row, int col) {
    if (d.kind == DisplayKind::kText) {
      m.memory.Write16(CellAt(m, to_row, col), m.memory.Read16(CellAt(m, from_row, col)));
    } else {
      for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) {
          const int px = col * cell_w + x;
          if (d.kind == DisplayKind::kPlanar16) {
            m.vga.SetPixel(px, to_row * cell_h + y, m.vga.Pixel(px, from_row * cell_h + y));
          } else {
            const uint8_t v =
                m.memory.Read8({kGraphicsSegment, uint16_t((from_row * cell_h + y) * 320 + px)});
            m.memory.Write8({kGraphicsSegment, uint16_t((to_row * cell_h + y) * 320 + px)}, v);
          }
        }
    }
  };
  auto blank = [&](int row, int col) {
    if (d.kind == DisplayKind::kText) {
      // The attribute is the high byte and the space the low one: fill 0x07 gives 0x0720.
      m.memory.Write16(CellAt(m, row, col), uint16_t(fill << 8 | 0x20));
    } else {
      for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) {
          const int px = col * cell_w + x;
          if (d.kind == DisplayKind::kPlanar16)
            m.vga.SetPixel(px, row * cell_h + y, fill);
          else
            m.memory.Write8({kGraphicsSegment, uint16_t((row * cell_h + y) * 320 + px)}, fill);
        }
    }
  };
  // Rows must go from top to bottom, because each one reads row + n, which has to be still
  // unchanged. For rows 0 to 24 and n = 1, rows 0 to 23 are copied from below and row 24 is
  // blanked.
  for (int row = r1; row <= r2; ++row)
    for (int col = c1; col <= c2; ++col) {
      if (row + n <= r2)
        move(row, row + n, col);
      else
        blank(row, col);
    }
}

// The cursor word holds the column in its low byte and the row in its high byte, the layout
// SetCursor writes.
int CursorRow(const Machine& m) {
  return m.memory.Bda8(bda::kCursorPos + 1);
}

int CursorCol(const Machine& m) {
  return m.memory.Bda8(bda::kCursorPos);
}

void SetCursor(Machine& m, int row, int col) {
  m.memory.SetBda8(bda::kCursorPos, uint8_t(col));
  m.memory.SetBda8(bda::kCursorPos + 1, uint8_t(row));
}

// Works on local copies of the position and never calls SetCursor, so the stored cursor stays
// where it was.
void WriteRepeated(Machine& m, uint8_t ch, std::optional<uint8_t> attr, uint8_t colour, int count) {
  const DisplayMode& d = m.vga.display();
  int row = CursorRow(m), col = CursorCol(m);
  // Text running past the last column goes on in the next row, but past the last row it is
  // dropped: nothing scrolls here, unlike in Teletype.
  for (int i = 0; i < count && row < d.rows; ++i) {
    WriteCharacter(m, row, col, ch, attr, colour);
    if (++col >= d.columns) {
      col = 0;
      ++row;
    }
  }
}

// Each case only moves the local position; scrolling and storing the cursor are done once, after
// the switch.
void Teletype(Machine& m, uint8_t ch, uint8_t colour) {
  const DisplayMode& d = m.vga.display();
  int row = CursorRow(m), col = CursorCol(m);
  switch (ch) {
    case 0x07:
      return;  // bell: no picture
    case 0x08:
      // Backspace moves without erasing, and stops at column 0 instead of going back to the row
      // above.
      if (col > 0) --col;
      break;
    case 0x0D:
      col = 0;
      break;
    case 0x0A:
      // A line feed keeps the column; going to the start of the line takes a carriage return as
      // well.
      ++row;
      break;
    default:
      WriteCharacter(m, row, col, ch, std::nullopt, colour);
      if (++col >= d.columns) {
        col = 0;
        ++row;
      }
  }
  if (row >= d.rows) {
    // Text: the new row takes the attribute found at the cursor; graphics: colour 0.
    uint8_t fill = 0;
    // Has to be read before ScrollUp moves the bottom row. After a wrap col is already 0, so the
    // attribute comes from the first cell of that row.
    if (IsText(m))
      fill = m.memory.Read8({d.text_segment, uint16_t(CellAt(m, d.rows - 1, col).offset + 1)});
    ScrollUp(m, 1, fill, 0, 0, d.rows - 1, d.columns - 1);
    // The scroll moved the text up by one row, so the cursor belongs on the last row, now blank.
    row = d.rows - 1;
  }
  SetCursor(m, row, col);
}

}  // namespace pc::video
