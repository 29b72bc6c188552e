// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/output_stage.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/machine.h"

namespace pc {

namespace {

// The cursor blinks every 8 frames, blinking characters every 16, as the
// VGA's blink counter divides the vertical retrace.
constexpr uint64_t kCursorBlinkFrames = 8;
constexpr uint64_t kCharBlinkFrames = 16;

// The attribute controller's 16 colours as DAC indices: the palette registers
// are six bits wide, the colour select bits are 0.
std::array<uint8_t, 16> AttributeIndices(const Vga& vga) {
  std::array<uint8_t, 16> idx;
  for (int i = 0; i < 16; ++i) idx[i] = vga.palette()[i] & 0x3F;
  return idx;
}

}  // namespace

// Frames are counted from the last mode set, so the on phase comes first: frames 0 to 15 show the
// characters, 16 to 31 hide them, and 32 starts over.
bool OutputStage::BlinkOn(const Machine& m, Nanos now) {
  return m.vga.FrameAt(now) / kCharBlinkFrames % 2 == 0;
}

// The cursor comes from the BIOS data area and the frame count. A hidden one is returned with
// every field at its default, so two hidden cursors compare equal and Scan sees no move between
// them.
OutputStage::CursorShown OutputStage::CursorAt(const Machine& m, Nanos now) const {
  const DisplayMode& d = m.vga.display();
  CursorShown c;
  if (d.kind != DisplayKind::kText || d.columns == 0 || d.rows == 0) return c;
  const uint16_t shape = m.memory.Bda16(bda::kCursorShape);
  const int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  // Start line bit 5 switches the cursor off; so does a start below the end.
  if ((shape & 0x2000) || start > end || start >= d.char_height) return c;
  // The off phase is reported as a hidden cursor, so a blink reaches Scan and Pending as a changed
  // CursorShown.
  if (m.vga.FrameAt(now) / kCursorBlinkFrames % 2 != 0) return c;
  c.visible = true;
  // The low byte is the column and the next one the row. The clamps keep DrawCursor's attribute
  // read and row_blinks_ users on a cell of the page.
  c.col = std::min<int>(m.memory.Bda8(bda::kCursorPos), d.columns - 1);
  c.row = std::min<int>(m.memory.Bda8(bda::kCursorPos + 1), d.rows - 1);
  c.first = start;
  c.last = std::min<int>(end, d.char_height - 1);
  return c;
}

// Text cells: the glyph's 8 dots from the character generator, a 9th dot that
// repeats the 8th for the line drawing codes C0h..DFh (background otherwise);
// with attribute bit 7 the foreground shows only in the blink's on phase.
void OutputStage::RenderText(const Machine& m, int row, bool blink_on) {
  const DisplayMode& d = m.vga.display();
  const auto colours = AttributeIndices(m.vga);
  const int cell_h = d.char_height;
  // 720 / 80 gives 9 dots and 640 / 80 gives 8. The division needs at least one column.
  const int cell_w = std::clamp(frame_.width / d.columns, 8, 9);
  const uint8_t* cells = m.vga.vram().data() + size_t(row) * d.columns * 2;
  const uint8_t* glyphs = m.vga.glyphs().data();
  Columns blinks;
  for (int col = 0; col < d.columns; ++col) {
    const uint8_t ch = cells[col * 2];
    const uint8_t attr = cells[col * 2 + 1];
    // Bit 7 means blink, so the background has three bits: attribute 9Fh is colour 15 blinking on
    // colour 1.
    const uint8_t bg = colours[(attr >> 4) & 0x07];
    const uint8_t fg = (attr & 0x80) && !blink_on ? bg : colours[attr & 0x0F];
    // Collected in either phase, because the next phase flip must repaint these cells though no
    // byte in video memory changes. The range also takes in steady cells between blinking ones.
    if (attr & 0x80) blinks.Add(CellColumns(m, col));
    const bool line_graphics = ch >= 0xC0 && ch <= 0xDF;
    const int x0 = col * cell_w;
    const int w = std::min(cell_w, frame_.width - x0);
    for (int dy = 0; dy < cell_h; ++dy) {
      const int y = row * cell_h + dy;
      if (y >= frame_.height) break;
      const uint8_t bits = glyphs[ch * Vga::kGlyphStride + dy];
      uint8_t* dst = &frame_.pixels[size_t(y) * frame_.width + x0];
      for (int dx = 0; dx < w; ++dx) {
        const bool on = dx < 8 ? (bits & (0x80 >> dx)) != 0 : line_graphics && (bits & 0x01) != 0;
        dst[dx] = on ? fg : bg;
      }
    }
  }
  row_blinks_[row] = blinks;
  // The loop above has painted over the cursor, so it goes on last. Scan must have stored the new
  // cursor_ by now.
  if (cursor_.visible && cursor_.row == row) DrawCursor(m);
}

Columns OutputStage::CellColumns(const Machine& m, int col) const {
  const int cell_w = std::clamp(frame_.width / m.vga.display().columns, 8, 9);
  // A cell beyond the right edge gives an empty range, which Columns::Add ignores.
  const int x0 = std::min(col * cell_w, frame_.width);
  return {uint16_t(x0), uint16_t(std::min(x0 + cell_w, frame_.width))};
}

// The cursor: the lines of its shape across the cell, in the cell's foreground.
void OutputStage::DrawCursor(const Machine& m) {
  const DisplayMode& d = m.vga.display();
  const int cell_w = std::clamp(frame_.width / d.columns, 8, 9);
  const uint8_t attr = m.vga.vram()[(size_t(cursor_.row) * d.columns + cursor_.col) * 2 + 1];
  // The blink phase is not consulted, so the cursor stays visible on a character that is blinked
  // off.
  const uint8_t fg = AttributeIndices(m.vga)[attr & 0x0F];
  const int x0 = cursor_.col * cell_w;
  for (int dy = cursor_.first; dy <= cursor_.last; ++dy) {
    const int y = cursor_.row * d.char_height + dy;
    if (y >= frame_.height) break;
    for (int dx = 0; dx < cell_w && x0 + dx < frame_.width; ++dx)
      frame_.pixels[size_t(y) * frame_.width + x0 + dx] = fg;
  }
}

void OutputStage::RenderRow(const Machine& m, int y, Columns columns) {
  const DisplayMode& d = m.vga.display();
  const size_t at = size_t(y) * frame_.width + columns.x0;
  uint8_t* dst = &frame_.pixels[at];
  const uint8_t* src = m.vga.vram().data() + at;
  const int n = columns.x1 - columns.x0;
  if (d.kind == DisplayKind::kLinear256) {
    // These bytes are DAC indices already; the 16-colour pixels below must first go through the
    // palette registers.
    std::memcpy(dst, src, size_t(n));
  } else {
    const auto colours = AttributeIndices(m.vga);
    for (int x = 0; x < n; ++x) dst[x] = colours[src[x] & 0x0F];
  }
}

bool OutputStage::Pending(const Machine& m) const {
  // One serial covers every marked change in the adapter. The cursor and the blink depend on the
  // clock and BIOS memory, so they are tested separately below.
  if (!scanned_ || m.vga.change_serial() != vga_serial_) return true;
  if (m.vga.display().kind != DisplayKind::kText) return false;
  const Nanos now = m.clock.Now();
  if (!(CursorAt(m, now) == cursor_)) return true;
  return BlinkOn(m, now) != blink_on_ &&
         std::any_of(row_blinks_.begin(), row_blinks_.end(), [](Columns c) { return !c.empty(); });
}

const Frame& OutputStage::Scan(const Machine& m, FrameChanges* changes) {
  const Vga& vga = m.vga;
  const DisplayMode& d = vga.display();
  const Nanos now = m.clock.Now();
  const bool text = d.kind == DisplayKind::kText;
  // Every "changed since" test below compares with the last Scan's serial, so vga_serial_ is
  // replaced only at the end.
  const uint64_t since = vga_serial_;

  FrameChanges found;
  // The display serial catches a new layout with the same size and mode number, such as 25 rows of
  // 16 lines becoming 50 of 8.
  found.geometry = !scanned_ || d.width != frame_.width || d.height != frame_.height ||
                   d.number != mode_ || vga.display_serial() > since;
  const bool every_line = found.geometry || vga.all_serial() > since;
  if (found.geometry) {
    frame_.width = d.width;
    frame_.height = d.height;
    frame_.pixels.assign(size_t(d.width) * d.height, 0);
    // RenderText indexes this by row, so it needs its new size before any row is painted.
    row_blinks_.assign(text ? d.rows : 0, Columns{});
  }
  if (found.geometry || vga.dac_serial() > since) {
    for (int i = 0; i < 256; ++i) {
      if (!found.geometry && vga.dac_entry_serial(i) <= since) continue;
      const Rgb6 c = vga.dac()[i];
      frame_.dac[i] = Rgb8{Expand6(c.red), Expand6(c.green), Expand6(c.blue)};
      found.colours.Add(uint8_t(i));
    }
  }
  frame_.border = vga.overscan();
  // Uses the new border index, so a colour change in an entry counts only if the border shows that
  // entry now.
  found.border = vga.overscan_serial() > since || found.colours.Has(frame_.border);

  // The columns that changed on each scan line, as the adapter marked them.
  changed_.resize(size_t(frame_.height));
  // Called even when every line is redone, since it also records how far the changes have been
  // read.
  vga.ChangedColumns(since, changed_);
  if (every_line) std::fill(changed_.begin(), changed_.end(), Columns{0, uint16_t(frame_.width)});
  if (text) {
    const bool blink_on = BlinkOn(m, now);
    const CursorShown cursor = CursorAt(m, now);
    const CursorShown old_cursor = cursor_;
    const bool blink_changed = blink_on != blink_on_;
    // Stored before the rows are painted, because RenderText draws from it; old_cursor remembers
    // which cell to wipe.
    cursor_ = cursor;
    blink_on_ = blink_on;
    const bool cursor_moved = !(old_cursor == cursor);
    for (int row = 0; row < d.rows; ++row) {
      const int y0 = row * d.char_height;
      const int y1 = std::min(y0 + d.char_height, frame_.height);
      // The row's changes merge into one range: cell 1 (9 to 18) and cell 4 (36 to 45) give 9 to
      // 45.
      Columns redo;
      for (int y = y0; y < y1; ++y) redo.Add(changed_[size_t(y)]);
      // These are the blinking cells as last painted; RenderText replaces the range afterwards.
      if (blink_changed) redo.Add(row_blinks_[row]);
      if (cursor_moved && old_cursor.visible && old_cursor.row == row)
        redo.Add(CellColumns(m, old_cursor.col));
      if (cursor_moved && cursor.visible && cursor.row == row) redo.Add(CellColumns(m, cursor.col));
      if (redo.empty()) continue;
      // The whole row is painted, but only the columns in redo are reported as changed.
      RenderText(m, row, blink_on);
      for (int y = y0; y < y1; ++y) found.rows.push_back({y, redo.x0, redo.x1});
    }
  } else {
    for (int y = 0; y < frame_.height; ++y) {
      const Columns c = changed_[size_t(y)];
      if (c.empty()) continue;
      RenderRow(m, y, c);
      found.rows.push_back({y, c.x0, c.x1});
    }
  }

  scanned_ = true;
  mode_ = d.number;
  vga_serial_ = vga.change_serial();
  if (found.geometry) found.rows.clear();
  if (changes) *changes = std::move(found);
  return frame_;
}

}  // namespace pc
