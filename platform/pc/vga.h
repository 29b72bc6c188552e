// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA adapter: video mode, video memory and the character generator, DAC,
// attribute controller palette, input status 1 with its retrace bit, and the
// marks of what changed on the screen.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/clock.h"

namespace pc {

struct Rgb6 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// A 6-bit DAC value as the 8-bit intensity a monitor shows.
constexpr uint8_t Expand6(uint8_t v) {
  return uint8_t((v << 2) | (v >> 4));
}

namespace port {
inline constexpr uint16_t kDacReadIndex = 0x3C7;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kInputStatus1 = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;
}  // namespace port

// Display timing of one video mode.
struct Timing {
  Nanos frame;    // one refresh period
  Nanos retrace;  // how long the vertical retrace bit stays set at the start of a frame
};
// 25.175 MHz dot clock, 800 x 525 (mode 12h): 59.94 Hz.
inline constexpr Timing kTiming525{16'683'217, 63'555};
// 28.322 MHz, 900 x 449 (text modes) and 25.175 MHz, 800 x 449 (mode 13h): 70.09 Hz.
inline constexpr Timing kTiming449{14'268'123, 63'555};

enum class DisplayKind : uint8_t { kText, kPlanar16, kLinear256 };

struct DisplayMode {
  uint8_t number = 3;  // BIOS mode number
  DisplayKind kind = DisplayKind::kText;
  uint16_t columns = 80;           // text columns (graphics: 640 / 8, 320 / 8)
  uint16_t rows = 25;              // text rows
  uint16_t char_height = 16;       // scan lines per text row (8 when the 8x8 font is loaded)
  uint16_t text_segment = 0xB800;  // B000h in mode 7
  uint16_t width = 720;            // pixels shown (text: columns x 9 or x 8 dots)
  uint16_t height = 400;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// Columns [x0, x1) of the picture; empty when x1 <= x0.
struct Columns {
  uint16_t x0 = 0, x1 = 0;
  bool empty() const { return x1 <= x0; }
  // The smallest range holding both.
  void Add(Columns c) {
    if (c.empty()) return;
    if (empty()) {
      *this = c;
    } else {
      x0 = std::min(x0, c.x0);
      x1 = std::max(x1, c.x1);
    }
  }
  friend bool operator==(const Columns&, const Columns&) = default;
};

class Vga {
 public:
  static constexpr int kPlanarWidth = 640;
  static constexpr int kPlanarHeight = 480;
  // Video memory: mode 12h keeps one byte per pixel (its four planes side by
  // side), mode 13h and the text pages sit at the start of it.
  static constexpr uint32_t kVramSize = kPlanarWidth * kPlanarHeight;
  // The character generator (plane 2 of a real VGA): 256 glyphs of 32 bytes.
  static constexpr uint32_t kGlyphStride = 32;
  static constexpr uint32_t kMaxScanLines = 480;

  explicit Vga(const Clock& clock) : clock_(clock) {}

  // Port access: DAC (3C7h, 3C8h, 3C9h, with auto-increment after three
  // transfers) and input status 1 (3DAh). Other ports read FFh and ignore writes.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // The CPU's window on video memory, A0000h..BFFFFh as the mode maps it:
  // A000h in the graphics modes, B800h in colour text, B000h in mode 7.
  // In mode 12h the window acts as after a BIOS mode set: a write sets the
  // eight pixels of its byte to colour 0Fh or 0 (write mode 0, all planes), a
  // read gives plane 0.
  bool Maps(uint32_t linear) const { return linear - window_base_ < window_size_; }
  // True when all of linear..linear+bytes-1 is mapped byte for byte (every
  // mode but 12h).
  bool MapsLinear(uint32_t linear, uint32_t bytes) const {
    return !planar() && linear - window_base_ < window_size_ &&
           bytes <= window_size_ - (linear - window_base_);
  }
  // A block move inside the window, where MapsLinear holds for both ends.
  void CpuMove(uint32_t to, uint32_t from, uint32_t bytes);
  // Only where Maps(). Inline: the marquee moves 20 KiB through them a frame.
  uint8_t CpuRead(uint32_t linear) const {
    const uint32_t off = linear - window_base_;
    return planar() ? ReadPlanes(off) : vram_[off];
  }
  void CpuWrite(uint32_t linear, uint8_t value) {
    const uint32_t off = linear - window_base_;
    if (planar()) return WritePlanes(off, value);
    uint8_t& b = vram_[off];
    if (b == value) return;
    b = value;
    const Chunk c = chunks_[off / kChunk];
    if (c.group != kNotShown) Mark(c.group, ByteColumns(c.byte + off % kChunk, 1));
  }

  // Retrace phase: frames start at the last mode set plus whole periods; the
  // retrace bit is set during the first `retrace` nanoseconds of each frame.
  bool RetraceAt(Nanos t) const;
  // The first time >= t at which the retrace bit changes to `set`, or t itself
  // when the bit already has that value.
  Nanos NextRetraceEdge(Nanos t, bool set) const;
  // Frames begun since the last mode set, at t.
  uint64_t FrameAt(Nanos t) const;
  Timing timing() const { return timing_; }
  // Called by the mode set: new timing, frame phase restarts now.
  void StartTiming(Timing timing, Nanos now) {
    timing_ = timing;
    epoch_ = now;
  }

  // The DAC and the attribute controller's palette and overscan registers.
  // Setting one to the value it has changes nothing and marks nothing.
  const std::array<Rgb6, 256>& dac() const { return dac_; }
  const std::array<uint8_t, 16>& palette() const { return palette_; }
  void SetDacEntry(uint8_t index, Rgb6 colour) {
    if (dac_[index] == colour) return;
    dac_[index] = colour;
    dac_serial_ = dac_entry_serial_[index] = ++serial_;
  }
  void SetPaletteRegister(int index, uint8_t value) {
    uint8_t& r = palette_[index & 0x0F];
    if (r == (value & 0x3F)) return;
    r = value & 0x3F;
    MarkAll();
  }
  uint8_t overscan() const { return overscan_; }
  void set_overscan(uint8_t v) {
    if (overscan_ == v) return;
    overscan_ = v;
    overscan_serial_ = ++serial_;
  }

  // Mode 12h pixels, one 4-bit colour each; in other modes there are none
  // (0, and writes go nowhere).
  uint8_t Pixel(int x, int y) const { return planar() ? vram_[y * kPlanarWidth + x] : 0; }
  void SetPixel(int x, int y, uint8_t c) {
    if (!planar()) return;
    uint8_t& p = vram_[y * kPlanarWidth + x];
    if (p == (c & 0x0F)) return;
    p = c & 0x0F;
    Mark(uint32_t(y), Columns{uint16_t(x), uint16_t(x + 1)});
  }
  // Runs of mode 12h pixels on one line, x..x+n-1 inside the screen. Only
  // while mode 12h is shown (PixelRow gives a line of zeros otherwise).
  const uint8_t* PixelRow(int y) const {
    return planar() ? &vram_[y * kPlanarWidth] : kNoPixels.data();
  }
  // A run marks its columns when any of its pixels changed. Inline: tika's
  // images go through it a row at a time.
  void SetPixels(int x, int y, const uint8_t* colours, int n) {
    if (!planar() || n <= 0) return;
    uint8_t* dst = &vram_[y * kPlanarWidth + x];
    uint8_t changed = 0;
    for (int i = 0; i < n; ++i) {
      const uint8_t c = colours[i] & 0x0F;
      changed |= dst[i] ^ c;
      dst[i] = c;
    }
    if (changed) Mark(uint32_t(y), Columns{uint16_t(x), uint16_t(x + n)});
  }
  void FillPixels(int x, int y, int n, uint8_t c);
  // Video memory as the output stage reads it (mode 12h: its pixels).
  const std::vector<uint8_t>& vram() const { return vram_; }
  // Sets every byte of video memory: the mode set's clear.
  void FillVram(uint8_t value);
  // The character generator; the BIOS loads fonts into it.
  const std::array<uint8_t, 256 * kGlyphStride>& glyphs() const { return glyphs_; }
  void LoadGlyphs(const uint8_t* font, int height);

  // What the adapter is displaying, as the last mode set programmed it.
  const DisplayMode& display() const { return display_; }
  void set_display(const DisplayMode& d);

  // What changed on the screen, as serial numbers: every write through this
  // class that changes something marks what it changed with the next
  // serial, so a reader that remembers the serial it last saw finds what
  // changed since. A write of the value already there marks nothing.
  // Nothing outside the adapter has to report a change.
  uint64_t change_serial() const { return serial_; }
  // The display (mode, layout): the picture anew.
  uint64_t display_serial() const { return display_serial_; }
  // Palette registers, glyphs or a memory clear: every line shows anew.
  uint64_t all_serial() const { return all_serial_; }
  // A DAC entry: the same pixels in another colour.
  uint64_t dac_serial() const { return dac_serial_; }
  uint64_t dac_entry_serial(int i) const { return dac_entry_serial_[i]; }
  uint64_t overscan_serial() const { return overscan_serial_; }
  // For every scan line y of `lines`, the columns that changed on it since
  // `since` (at least those: the whole line for a reader that looked before
  // another did and the line changed since; empty where it did not change).
  void ChangedColumns(uint64_t since, std::span<Columns> lines) const;

 private:
  bool planar() const { return display_.kind == DisplayKind::kPlanar16; }
  // A group of scan lines (a text row, a graphics line) changed at
  // `columns`. Each group keeps the columns changed since the last
  // ChangedColumns before its latest change: a reader that looks once a
  // frame gets just what changed in between.
  void Mark(uint32_t group, Columns columns) {
    const uint64_t s = ++serial_;
    GroupChange& g = changes_[group];
    if (g.serial <= columns_read_) {
      g.since = g.serial;
      g.columns = columns;
    } else {
      g.columns.Add(columns);
    }
    g.serial = s;
  }
  void MarkAll() { all_serial_ = ++serial_; }
  // The columns that bytes [b, b + n) of a line of the CPU window show.
  Columns ByteColumns(uint32_t b, uint32_t n) const {
    if (cell_width_ == 0) return {uint16_t(b), uint16_t(b + n)};
    return {uint16_t(b / 2 * cell_width_), uint16_t(((b + n - 1) / 2 + 1) * cell_width_)};
  }
  uint8_t ReadPlanes(uint32_t off) const;
  void WritePlanes(uint32_t off, uint8_t value);

  // The group of scan lines that shows a 16-byte chunk of the CPU window:
  // 16 divides the bytes of a line in mode 13h (320), mode 12h (80) and of
  // a text row (80 or 160), so a chunk never spans two.
  static constexpr uint32_t kChunk = 16;
  static constexpr uint16_t kNotShown = 0xFFFF;
  struct Chunk {
    uint16_t group = kNotShown;
    uint16_t byte = 0;  // where in its group's bytes the chunk starts
  };
  // A group's latest change and the columns changed after `since`.
  struct GroupChange {
    uint64_t serial = 0;
    uint64_t since = 0;
    Columns columns;
  };

  static constexpr std::array<uint8_t, kPlanarWidth> kNoPixels{};
  const Clock& clock_;
  Timing timing_ = kTiming449;
  Nanos epoch_ = 0;
  std::array<Rgb6, 256> dac_{};
  std::array<uint8_t, 16> palette_{};
  uint8_t overscan_ = 0;
  uint8_t dac_read_index_ = 0;
  uint8_t dac_write_index_ = 0;
  uint8_t dac_read_step_ = 0;  // 0..2: red, green, blue
  uint8_t dac_write_step_ = 0;
  Rgb6 dac_write_latch_{};
  std::vector<uint8_t> vram_ = std::vector<uint8_t>(kVramSize, 0);
  std::array<uint8_t, 256 * kGlyphStride> glyphs_{};
  DisplayMode display_{};
  uint32_t window_base_ = 0xB8000;
  uint32_t window_size_ = 0x8000;
  std::array<Chunk, 0x10000 / kChunk> chunks_{};
  // The window's bytes per group of scan lines (a text row, a line), the
  // lines of a group and the groups shown; text cells' width in dots (0:
  // a byte is a pixel).
  uint32_t line_bytes_ = 160, group_lines_ = 16, groups_ = 25;
  uint16_t cell_width_ = 9;
  uint64_t serial_ = 1;
  uint64_t display_serial_ = 1;
  uint64_t all_serial_ = 1;
  uint64_t dac_serial_ = 1;
  uint64_t overscan_serial_ = 1;
  std::array<uint64_t, 256> dac_entry_serial_{};
  std::array<GroupChange, kMaxScanLines> changes_{};  // per group
  // The serial as of the last ChangedColumns: changes up to it a reader has.
  mutable uint64_t columns_read_ = 0;
};

}  // namespace pc
