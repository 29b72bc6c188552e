// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {
// Where the CPU window starts in the address space, per kind of mode.
uint32_t WindowBase(const DisplayMode& d) {
  if (d.kind != DisplayKind::kText) return 0xA0000;
  return uint32_t(d.text_segment) << 4;
}
// Bytes of the window: 64 KiB for graphics, 32 KiB for text.
uint32_t WindowSize(const DisplayMode& d) {
  return d.kind == DisplayKind::kText ? 0x8000 : 0x10000;
}
constexpr uint32_t kPlanarBytes = Vga::kPlanarWidth / 8 * Vga::kPlanarHeight;
}  // namespace

void Vga::set_display(const DisplayMode& d) {
  display_ = d;
  window_base_ = WindowBase(d);
  window_size_ = WindowSize(d);
  const uint32_t line_bytes = d.kind == DisplayKind::kText       ? d.columns * 2u
                              : d.kind == DisplayKind::kPlanar16 ? kPlanarWidth / 8u
                                                                 : uint32_t(d.width);
  const uint32_t lines_per_row = d.kind == DisplayKind::kText ? d.char_height : 1u;
  const uint32_t rows = d.kind == DisplayKind::kText ? d.rows : d.height;
  for (uint32_t i = 0; i < chunk_lines_.size(); ++i) {
    const uint32_t row = i * kChunk / line_bytes;
    chunk_lines_[i] = row < rows
                          ? ChunkLines{uint16_t(row * lines_per_row), uint16_t(lines_per_row)}
                          : ChunkLines{};
  }
  MarkAll();
}

void Vga::CpuMove(uint32_t to, uint32_t from, uint32_t bytes) {
  const uint32_t t = to - window_base_, f = from - window_base_;
  if (bytes == 0 || std::memcmp(&vram_[t], &vram_[f], bytes) == 0) return;
  std::memmove(&vram_[t], &vram_[f], bytes);
  ++serial_;
  for (uint32_t c = t / kChunk; c <= (t + bytes - 1) / kChunk; ++c) {
    const ChunkLines& lines = chunk_lines_[c];
    for (uint32_t y = lines.first; y < uint32_t(lines.first) + lines.count; ++y)
      line_serial_[y] = serial_;
  }
}

uint8_t Vga::ReadPlanes(uint32_t off) const {
  if (off >= kPlanarBytes) return 0xFF;
  const uint8_t* p = &vram_[off * 8];
  uint8_t v = 0;
  for (int i = 0; i < 8; ++i) v = uint8_t(v << 1 | (p[i] & 1));
  return v;
}

void Vga::WritePlanes(uint32_t off, uint8_t value) {
  if (off >= kPlanarBytes) return;
  uint8_t* p = &vram_[off * 8];
  for (int i = 0; i < 8; ++i) p[i] = (value & (0x80 >> i)) ? 0x0F : 0x00;
  MarkLine(int(off / (kPlanarWidth / 8)));
}

void Vga::MarkLines(int y0, int n) {
  ++serial_;
  for (int y = std::max(y0, 0); y < y0 + n && y < int(kMaxScanLines); ++y)
    line_serial_[y] = serial_;
}

void Vga::FillVram(uint8_t value) {
  std::fill(vram_.begin(), vram_.end(), value);
  MarkAll();
}

void Vga::LoadGlyphs(const uint8_t* font, int height) {
  glyphs_.fill(0);
  for (int ch = 0; ch < 256; ++ch)
    std::memcpy(&glyphs_[ch * kGlyphStride], font + ch * height, size_t(height));
  MarkAll();
}

uint64_t Vga::FrameAt(Nanos t) const {
  return (t > epoch_ ? t - epoch_ : 0) / timing_.frame;
}

bool Vga::RetraceAt(Nanos t) const {
  const Nanos since = t > epoch_ ? t - epoch_ : 0;
  return since % timing_.frame < timing_.retrace;
}

Nanos Vga::NextRetraceEdge(Nanos t, bool set) const {
  const Nanos since = t > epoch_ ? t - epoch_ : 0;
  const Nanos phase = since % timing_.frame;
  const bool active = phase < timing_.retrace;
  if (active == set) return t;
  const Nanos frame_start = (t > epoch_ ? t : epoch_) - phase;
  return set ? frame_start + timing_.frame : frame_start + timing_.retrace;
}

uint8_t Vga::In(uint16_t port) {
  switch (port) {
    case port::kDacData: {
      const Rgb6& e = dac_[dac_read_index_];
      const uint8_t v = dac_read_step_ == 0 ? e.red : dac_read_step_ == 1 ? e.green : e.blue;
      if (++dac_read_step_ == 3) {
        dac_read_step_ = 0;
        ++dac_read_index_;
      }
      return v;
    }
    case port::kDacReadIndex:
      return 0x03;  // DAC state: read mode
    case port::kDacWriteIndex:
      return dac_write_index_;
    case port::kInputStatus1:
      // Bit 3 vertical retrace; bit 0 (display disabled) is set during it too.
      return RetraceAt(clock_.Now()) ? 0x09 : 0x00;
    default:
      return 0xFF;
  }
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case port::kDacReadIndex:
      dac_read_index_ = value;
      dac_read_step_ = 0;
      break;
    case port::kDacWriteIndex:
      dac_write_index_ = value;
      dac_write_step_ = 0;
      break;
    case port::kDacData: {
      const uint8_t v = value & 0x3F;
      if (dac_write_step_ == 0) dac_write_latch_.red = v;
      if (dac_write_step_ == 1) dac_write_latch_.green = v;
      if (dac_write_step_ == 2) dac_write_latch_.blue = v;
      if (++dac_write_step_ == 3) {
        dac_write_step_ = 0;
        dac_[dac_write_index_++] = dac_write_latch_;
        MarkDac();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace pc
