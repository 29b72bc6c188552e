// SPDX-License-Identifier: GPL-2.0-or-later
// The adapter's output stage: what a VGA's attribute controller and DAC do at
// the end of the pipeline. It turns the mode, video memory, the character
// generator, the palette registers, the DAC, the cursor and the blink phase
// into the frame a monitor shows, and knows which scan lines changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/vga.h"

namespace pc {

class Machine;

struct Rgb8 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// One frame at the mode's own size: 640x480 (mode 12h), 320x200 (mode 13h),
// 720x400 for 80-column text (9-dot cells), 360x400 for 40 columns.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height DAC indices, row by row
  std::array<Rgb8, 256> dac{};  // every DAC entry as the monitor shows it
  uint8_t border = 0;           // DAC index of the overscan colour

  uint8_t Index(int x, int y) const { return pixels[size_t(y) * width + x]; }
  Rgb8 Colour(int x, int y) const { return dac[Index(x, y)]; }
  Rgb8 BorderColour() const { return dac[border]; }
};

// A set of DAC entries.
struct DacSet {
  std::array<uint64_t, 4> bits{};
  void Add(uint8_t i) { bits[i >> 6] |= uint64_t(1) << (i & 63); }
  bool Has(uint8_t i) const { return (bits[i >> 6] >> (i & 63) & 1) != 0; }
  bool empty() const { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }
  bool Meets(const DacSet& o) const {
    return ((bits[0] & o.bits[0]) | (bits[1] & o.bits[1]) | (bits[2] & o.bits[2]) |
            (bits[3] & o.bits[3])) != 0;
  }
  friend bool operator==(const DacSet&, const DacSet&) = default;
};

// A frame row whose pixels changed at columns [x0, x1) (and perhaps nowhere
// else).
struct RowChange {
  int y = 0;
  int x0 = 0, x1 = 0;
  friend bool operator==(const RowChange&, const RowChange&) = default;
};

// What changed in the frame since a consumer last looked, as the adapter
// marked it: a write of the value already there is no change.
struct FrameChanges {
  // The first look, or the mode, the text layout or the frame's size
  // changed: everything anew (and nothing else below is listed).
  bool geometry = false;
  // The DAC entries whose colour changed: pixels showing them look
  // different, their indices are the same.
  DacSet colours;
  // The border shows another colour (the overscan register or its entry).
  bool border = false;
  // The rows whose pixels (DAC indices) changed, ascending, each with the
  // range of columns that did (a run of pixels written: the run): video
  // memory, the palette registers, the character generator, the cursor and
  // blinking text.
  std::vector<RowChange> rows;
  bool Any() const { return geometry || border || !colours.empty() || !rows.empty(); }
};

// Each consumer of the picture (a window, a page, a screenshot) has an output
// stage of its own, like a monitor on the adapter's output: it follows the
// adapter's change marks and knows what it has shown.
class OutputStage {
 public:
  // One call per frame: brings the frame up to date with the machine at its
  // clock's now (cursor and blink phase included) and returns it. `changes`
  // gets what changed since this stage's last Scan (everything at the first).
  const Frame& Scan(const Machine& m, FrameChanges* changes = nullptr);
  // The frame as of the last Scan.
  const Frame& frame() const { return frame_; }
  // True when a Scan now would change the frame.
  bool Pending(const Machine& m) const;

 private:
  struct CursorShown {
    bool visible = false;
    int row = 0, col = 0;
    int first = 0, last = 0;  // scan lines of the cell it covers
    friend bool operator==(const CursorShown&, const CursorShown&) = default;
  };
  CursorShown CursorAt(const Machine& m, Nanos now) const;
  static bool BlinkOn(const Machine& m, Nanos now);
  void RenderText(const Machine& m, int row, bool blink_on);
  void RenderRow(const Machine& m, int y, Columns columns);
  void DrawCursor(const Machine& m);
  // The columns of text cell `col`.
  Columns CellColumns(const Machine& m, int col) const;

  Frame frame_;
  bool scanned_ = false;
  uint8_t mode_ = 0xFF;
  uint64_t vga_serial_ = 0;  // the adapter's serial as of the last Scan
  CursorShown cursor_;
  bool blink_on_ = true;
  // Per text row, the columns of its cells with attribute bit 7 (blinking).
  std::vector<Columns> row_blinks_;
  std::vector<Columns> changed_;  // per scan line, for Scan
};

}  // namespace pc
