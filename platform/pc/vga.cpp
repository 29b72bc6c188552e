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
  const bool same = d == display_;
  display_ = d;
  window_base_ = WindowBase(d);
  window_size_ = WindowSize(d);
  const bool text = d.kind == DisplayKind::kText;
  line_bytes_ = text                               ? d.columns * 2u
                : d.kind == DisplayKind::kPlanar16 ? kPlanarWidth / 8u
                                                   : uint32_t(d.width);
  group_lines_ = text ? d.char_height : 1u;
  groups_ = text ? d.rows : d.height;
  cell_width_ = text && d.columns > 0 ? uint16_t(d.width / d.columns) : 0;
  for (uint32_t i = 0; i < chunk_lines_.size(); ++i) {
    const uint32_t group = i * kChunk / line_bytes_;
    chunk_lines_[i] = group < groups_
                          ? ChunkLines{uint16_t(group * group_lines_), uint16_t(group_lines_),
                                       uint16_t(i * kChunk % line_bytes_)}
                          : ChunkLines{};
  }
  if (same) return;
  display_serial_ = ++serial_;
  // Marks of the display before are of no use to anyone.
  marks_made_ = 0;
  marks_floor_ = serial_;
}

void Vga::Mark(int y, int h, Columns columns) {
  const uint64_t s = ++serial_;
  for (int i = std::max(y, 0); i < y + h && i < int(kMaxScanLines); ++i) line_serial_[i] = s;
  // Writes along a line (a string, a run of pixels) make one mark, unless
  // a reader has taken the last one since.
  if (marks_made_ > 0) {
    ChangeMark& last = marks_[(marks_made_ - 1) % kMarks];
    if (last.serial > marks_read_ && last.y == y && last.h == h && columns.x0 <= last.columns.x1 &&
        last.columns.x0 <= columns.x1) {
      last.columns.Add(columns);
      last.serial = s;
      return;
    }
  }
  ChangeMark& next = marks_[marks_made_ % kMarks];
  if (marks_made_ >= kMarks) marks_floor_ = next.serial;
  next = ChangeMark{s, uint16_t(y), uint16_t(h), columns};
  ++marks_made_;
}

void Vga::ChangedColumns(uint64_t since, std::span<Columns> lines) const {
  const size_t n = std::min(lines.size(), size_t(kMaxScanLines));
  std::fill(lines.begin(), lines.end(), Columns{});
  marks_read_ = serial_;
  if (since < marks_floor_) {
    for (size_t y = 0; y < n; ++y) {
      if (line_serial_[y] > since) lines[y] = Columns{0, display_.width};
    }
    return;
  }
  for (uint64_t i = marks_made_; i > 0; --i) {
    const ChangeMark& mark = marks_[(i - 1) % kMarks];
    if (mark.serial <= since) break;
    for (size_t y = mark.y; y < size_t(mark.y) + mark.h && y < n; ++y) lines[y].Add(mark.columns);
  }
}

void Vga::CpuMove(uint32_t to, uint32_t from, uint32_t bytes) {
  const uint32_t t = to - window_base_, f = from - window_base_;
  if (bytes == 0) return;
  // Each group of scan lines that shows bytes the move changes is marked at
  // the columns from the first to the last of them.
  for (uint32_t at = t, end; at < t + bytes; at = end) {
    const uint32_t group = at / line_bytes_;
    end = std::min((group + 1) * line_bytes_, t + bytes);
    if (group >= groups_) break;
    const uint8_t* was = &vram_[at];
    const uint8_t* now = &vram_[f + (at - t)];
    uint32_t first = 0, last = end - at;
    while (first < last && was[first] == now[first]) ++first;
    if (first == last) continue;
    while (was[last - 1] == now[last - 1]) --last;
    const uint32_t b = at - group * line_bytes_;
    Mark(int(group * group_lines_), int(group_lines_), ByteColumns(b + first, last - first));
  }
  std::memmove(&vram_[t], &vram_[f], bytes);
}

void Vga::SetPixels(int x, int y, const uint8_t* colours, int n) {
  if (!planar() || n <= 0) return;
  uint8_t* dst = &vram_[y * kPlanarWidth + x];
  int first = n, last = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t c = colours[i] & 0x0F;
    if (dst[i] == c) continue;
    dst[i] = c;
    first = std::min(first, i);
    last = i + 1;
  }
  if (first < last) Mark(y, 1, Columns{uint16_t(x + first), uint16_t(x + last)});
}

void Vga::FillPixels(int x, int y, int n, uint8_t c) {
  if (!planar() || n <= 0) return;
  c &= 0x0F;
  uint8_t* dst = &vram_[y * kPlanarWidth + x];
  int first = n, last = 0;
  for (int i = 0; i < n; ++i) {
    if (dst[i] == c) continue;
    dst[i] = c;
    first = std::min(first, i);
    last = i + 1;
  }
  if (first < last) Mark(y, 1, Columns{uint16_t(x + first), uint16_t(x + last)});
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
  uint8_t pixels[8];
  for (int i = 0; i < 8; ++i) pixels[i] = (value & (0x80 >> i)) ? 0x0F : 0x00;
  const int y = int(off / (kPlanarWidth / 8)), x = int(off % (kPlanarWidth / 8)) * 8;
  SetPixels(x, y, pixels, 8);
}

void Vga::FillVram(uint8_t value) {
  if (std::all_of(vram_.begin(), vram_.end(), [value](uint8_t b) { return b == value; })) return;
  std::fill(vram_.begin(), vram_.end(), value);
  MarkAll();
}

void Vga::LoadGlyphs(const uint8_t* font, int height) {
  std::array<uint8_t, 256 * kGlyphStride> glyphs{};
  for (int ch = 0; ch < 256; ++ch)
    std::memcpy(&glyphs[ch * kGlyphStride], font + ch * height, size_t(height));
  if (glyphs == glyphs_) return;
  glyphs_ = glyphs;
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
        SetDacEntry(dac_write_index_++, dac_write_latch_);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace pc
