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

// A band of frame rows.
struct LineSpan {
  int y = 0;
  int h = 0;
  friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// What changed in the frame since a consumer last looked.
struct FrameChanges {
  // The size, the DAC or the border changed (or it is the first look): every
  // pixel may show differently.
  bool all = false;
  // With `all` set only because the DAC or the border changed (the size and
  // the mode are as they were): `lines` lists the rows whose pixels changed
  // all the same, for a consumer that keeps pixels apart from colours.
  bool colours_only = false;
  // Without `all`, or with `colours_only`: the rows whose pixels changed,
  // ascending.
  std::vector<LineSpan> lines;
  bool Any() const { return all || !lines.empty(); }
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
  void RenderRow(const Machine& m, int y);
  void DrawCursor(const Machine& m);

  Frame frame_;
  bool scanned_ = false;
  uint8_t mode_ = 0xFF;
  uint64_t vga_serial_ = 0;  // the adapter's serials as of the last Scan
  uint64_t all_serial_ = 0;
  uint64_t dac_serial_ = 0;
  CursorShown cursor_;
  bool blink_on_ = true;
  std::vector<uint8_t> row_blinks_;  // text rows holding a cell with attribute bit 7
};

}  // namespace pc
