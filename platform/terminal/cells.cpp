// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/cells.h"

#include <optional>
#include <string_view>

#include "platform/host/cp437.h"
#include "platform/pc/text_screen.h"

namespace term {
namespace {

// The quadrant blocks by their foreground quarters.
constexpr std::string_view kQuadrantGlyphs[16] = {
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588",
};
constexpr uint8_t kUpperHalf = 0xDF;  // in code page 437
// A cell no picture holds: what the terminal shows before the first frame.
constexpr Cell kUnknown{.cp437 = 0, .quadrants = 0xFF, .blink = false, .fg = {}, .bg = {}};

Cell Blank(const TermColour& bg) {
  Cell c;
  c.cp437 = ' ';
  c.fg = c.bg = bg;
  return c;
}

// Cursor and colour settings as the terminal has them during one write.
struct Writer {
  explicit Writer(std::string& o) : out(o) {}
  std::string& out;
  int row = -1, column = -1;         // where the next character goes; -1: unknown
  bool reset = false;                // the colours were set since the write began
  std::optional<TermColour> fg, bg;  // nothing: the terminal's default
  bool blink = false;
};

void Put(Writer& w, int row, int column, const Cell& c) {
  if (w.row != row || w.column > column || w.column < 0) {
    w.out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
  } else if (w.column < column) {
    const int gap = column - w.column;
    w.out += gap == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(gap) + 'C';
  }
  w.row = row;
  w.column = column + 1;
  // The first setting of a write starts from the defaults, whatever came
  // before it.
  std::string sgr;
  const auto next = [&sgr] {
    if (!sgr.empty()) sgr += ';';
  };
  if (!w.reset) {
    sgr = "0";
    w.reset = true;
    w.fg = w.bg = std::nullopt;
    w.blink = false;
  }
  if (w.blink != c.blink) {
    next();
    sgr += c.blink ? "5" : "25";
    w.blink = c.blink;
  }
  const bool blank = c.quadrants == 0 && c.cp437 == ' ';
  if (!blank && w.fg != c.fg) {
    next();
    AppendSgrColour(sgr, c.fg, false);
    w.fg = c.fg;
  }
  if (w.bg != c.bg) {
    next();
    AppendSgrColour(sgr, c.bg, true);
    w.bg = c.bg;
  }
  if (!sgr.empty()) w.out += "\x1b[" + sgr + 'm';
  if (c.quadrants) {
    w.out += kQuadrantGlyphs[c.quadrants];
  } else {
    host::AppendUtf8(w.out, c.cp437);
  }
}

// Whether the picture is to be drawn whole: nothing of it is shown at its
// place yet.
bool Prepare(CellPicture& picture) {
  const size_t size = size_t(picture.place.columns) * picture.place.rows;
  if (picture.shown.size() == size && picture.placed == picture.place) return false;
  picture.shown.assign(size, kUnknown);
  picture.placed = picture.place;
  return true;
}

// Sends the cells of row `row` that differ from what is shown.
void WriteRow(CellPicture& picture, Writer& w, int row, std::span<const Cell> cells) {
  Cell* shown = &picture.shown[size_t(row) * picture.place.columns];
  for (int col = 0; col < picture.place.columns; ++col) {
    if (shown[col] == cells[col]) continue;
    Put(w, picture.place.row + row, picture.place.column + col, cells[col]);
    shown[col] = cells[col];
  }
}

// Whether frame rows lo..hi-1 hold a damaged one.
bool Damaged(const std::vector<RowBand>& damaged, int lo, int hi) {
  for (const RowBand& band : damaged) {
    if (band.y < hi && band.y + band.h > lo) return true;
  }
  return false;
}

// The frame row of sample row s of `count`: the one at its centre.
int SampleAt(int s, int count, int frame_size) {
  return int((int64_t(2 * s + 1) * frame_size) / (2 * int64_t(count)));
}

// A cell of `n` samples (2 or 4, top to bottom, left to right) in the two
// most frequent colours.
Cell BlockCell(const TermColour* samples, int n, BlockShape shape) {
  int count[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      if (samples[j] == samples[i]) {
        ++count[j];
        break;
      }
    }
  }
  int bg = 0;
  for (int i = 1; i < n; ++i) {
    if (count[i] > count[bg]) bg = i;
  }
  int fg = -1;
  for (int i = 0; i < n; ++i) {
    if (count[i] > 0 && !(samples[i] == samples[bg]) && (fg < 0 || count[i] > count[fg])) fg = i;
  }
  if (fg < 0) return Blank(samples[bg]);
  Cell c;
  c.fg = samples[fg];
  c.bg = samples[bg];
  uint8_t bits = 0;
  for (int i = 0; i < n; ++i) {
    const TermColour& s = samples[i];
    const bool is_fg = s == c.fg || (!(s == c.bg) && ColourDistance(s.rgb, c.fg.rgb) <
                                                         ColourDistance(s.rgb, c.bg.rgb));
    if (is_fg) bits |= uint8_t(1 << i);
  }
  if (shape == BlockShape::kHalfBlocks) {
    // Two samples: the upper one is the foreground.
    if (bits == 2) std::swap(c.fg, c.bg);
    c.cp437 = kUpperHalf;
  } else {
    c.quadrants = bits;
  }
  return c;
}

}  // namespace

void EncodeBlocks(CellPicture& picture, BlockShape shape, const pc::Frame& frame,
                  const Damage& damage, std::string& out) {
  const bool all = Prepare(picture) || damage.all;
  const CellRect& p = picture.place;
  if (p.columns <= 0 || p.rows <= 0 || frame.width <= 0) return;
  const int across = shape == BlockShape::kQuadrants ? 2 : 1;
  const int sample_columns = p.columns * across, sample_rows = p.rows * 2;
  std::vector<int> xs(static_cast<size_t>(sample_columns));
  for (int s = 0; s < sample_columns; ++s) xs[size_t(s)] = SampleAt(s, sample_columns, frame.width);
  const std::vector<RowBand> damaged = DamagedRows(damage, frame.height);
  Writer w(out);
  std::vector<Cell> cells(static_cast<size_t>(p.columns));
  for (int row = 0; row < p.rows; ++row) {
    const int ys[2] = {SampleAt(2 * row, sample_rows, frame.height),
                       SampleAt(2 * row + 1, sample_rows, frame.height)};
    if (!all && !Damaged(damaged, ys[0], ys[0] + 1) && !Damaged(damaged, ys[1], ys[1] + 1))
      continue;
    for (int col = 0; col < p.columns; ++col) {
      TermColour samples[4];
      int n = 0;
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < across; ++j)
          samples[n++] =
              ToTerminal(frame.Colour(xs[size_t(col * across + j)], ys[i]), picture.depth);
      }
      cells[size_t(col)] = BlockCell(samples, n, shape);
    }
    WriteRow(picture, w, row, cells);
  }
}

TextPage TextPageOf(const pc::Machine& m, const pc::Frame& frame) {
  const pc::TextScreen screen = pc::ReadTextScreen(m);
  TextPage page;
  page.columns = screen.columns;
  page.rows = screen.rows;
  page.cells = screen.cells;
  // The palette registers are six bits wide; the colour select bits are 0.
  for (int i = 0; i < 16; ++i)
    page.colours[size_t(i)] = frame.dac[m.vga.palette()[size_t(i)] & 0x3F];
  return page;
}

void EncodeText(CellPicture& picture, const TextPage& page, const Damage& damage, int frame_height,
                std::string& out) {
  const bool all = Prepare(picture) || damage.all;
  const CellRect& p = picture.place;
  const int columns = std::min(p.columns, page.columns), rows = std::min(p.rows, page.rows);
  if (columns <= 0 || rows <= 0) return;
  const std::vector<RowBand> damaged = DamagedRows(damage, frame_height);
  Writer w(out);
  std::vector<Cell> cells(size_t(p.columns), kUnknown);
  for (int row = 0; row < rows; ++row) {
    const int lo = int(int64_t(row) * frame_height / page.rows);
    const int hi = int(int64_t(row + 1) * frame_height / page.rows);
    if (!all && !Damaged(damaged, lo, hi)) continue;
    for (int col = 0; col < columns; ++col) {
      const uint8_t ch = page.cells[(size_t(row) * page.columns + col) * 2];
      const uint8_t attr = page.cells[(size_t(row) * page.columns + col) * 2 + 1];
      const TermColour bg = ToTerminal(page.colours[(attr >> 4) & 0x07], picture.depth);
      Cell c;
      if (ch == 0x00 || ch == ' ') {
        c = Blank(bg);
      } else {
        c.cp437 = ch;
        c.fg = ToTerminal(page.colours[attr & 0x0F], picture.depth);
        c.bg = bg;
      }
      c.blink = (attr & 0x80) != 0;
      cells[size_t(col)] = c;
    }
    WriteRow(picture, w, row, cells);
  }
}

}  // namespace term
