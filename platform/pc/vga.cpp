// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/vga.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pc {

namespace {
// Where the CPU window starts in the address space, per kind of mode.
uint32_t WindowBase(const DisplayMode& d) {
  if (d.kind != DisplayKind::kText) return 0xA0000;
  // A segment counts 16-byte units: B800h starts at B8000h.
  return uint32_t(d.text_segment) << 4;
}
// Bytes of the window: 64 KiB for graphics, 32 KiB for text.
uint32_t WindowSize(const DisplayMode& d) {
  return d.kind == DisplayKind::kText ? 0x8000 : 0x10000;
}
// 80 bytes a line times 480 lines is 38400, less than the 64 KiB window; ReadPlanes and
// WritePlanes check offsets against it.
constexpr uint32_t kPlanarBytes = Vga::kPlanarWidth / 8 * Vga::kPlanarHeight;

// Where two runs of n bytes first differ (n when they do not), and one past
// where they last differ (0 when they do not): eight bytes at a time.
uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  // The copy allows any alignment, which a cast pointer would not.
  std::memcpy(&v, p, 8);
  return v;
}
// The position in memory of the first nonzero byte, whatever the byte order; x must not be 0. On a
// little-endian machine FF0000h has 16 trailing zeros, so byte 2.
int LowestByte(uint64_t x) {
  return std::endian::native == std::endian::little ? std::countr_zero(x) / 8
                                                    : std::countl_zero(x) / 8;
}
int HighestByte(uint64_t x) {
  return std::endian::native == std::endian::little ? 7 - std::countl_zero(x) / 8
                                                    : 7 - std::countr_zero(x) / 8;
}
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if (const uint64_t x = Load8(a + i) ^ Load8(b + i)) return i + size_t(LowestByte(x));
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}
size_t EndOfDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = n;
  for (; i >= 8; i -= 8) {
    if (const uint64_t x = Load8(a + i - 8) ^ Load8(b + i - 8)) {
      // The + 1 makes the end exclusive: if only byte 10 of 16 differs, the block starts at 8,
      // HighestByte gives 2 and the result is 11.
      return i - 8 + size_t(HighestByte(x)) + 1;
    }
  }
  while (i > 0 && a[i - 1] == b[i - 1]) --i;
  return i;
}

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
  // Lets CpuWrite find the line of a byte without dividing by the line length. In mode 13h chunk
  // 21 starts at byte 336, which is group 1, byte 16. Chunks past the last group stay kNotShown,
  // so writes there are stored but not marked.
  for (uint32_t i = 0; i < chunks_.size(); ++i) {
    const uint32_t group = i * kChunk / line_bytes_;
    chunks_[i] =
        group < groups_ ? Chunk{uint16_t(group), uint16_t(i * kChunk % line_bytes_)} : Chunk{};
  }
  // Setting the same mode again rebuilds the tables but is no change to a reader.
  if (same) return;
  display_serial_ = ++serial_;
}

void Vga::ChangedColumns(uint64_t since, std::span<Columns> lines) const {
  const size_t n = std::min(lines.size(), size_t(kMaxScanLines));
  std::fill(lines.begin(), lines.end(), Columns{});
  for (size_t y = 0; y < n; ++y) {
    const uint32_t group = uint32_t(y) / group_lines_;
    if (group >= groups_) break;
    const GroupChange& g = changes_[group];
    if (g.serial <= since) continue;
    // The stored columns cover only changes after g.since. With changes at serials 5 and 9 and a
    // read at 6, a reader at 6 gets the columns of change 9, but one at 3 also missed change 5 and
    // gets the whole line.
    lines[y] = g.since <= since ? g.columns : Columns{0, display_.width};
  }
  // Tells Mark to start a fresh range at a group's next change.
  columns_read_ = serial_;
}

void Vga::CpuMove(uint32_t to, uint32_t from, uint32_t bytes) {
  const uint32_t t = to - window_base_, f = from - window_base_;
  if (bytes == 0) return;
  // Each group of scan lines that shows bytes the move changes is marked at
  // the columns from the first to the last of them.
  for (uint32_t at = t, end; at < t + bytes; at = end) {
    const uint32_t group = at / line_bytes_;
    end = std::min((group + 1) * line_bytes_, t + bytes);
    // Groups ascend, so nothing further is shown; the memmove still moves those bytes.
    if (group >= groups_) break;
    const uint8_t* was = &vram_[at];
    // Nothing has moved yet, so the source still holds what the target will get, even where the
    // two overlap. Marking after the memmove would find the old bytes gone.
    const uint8_t* now = &vram_[f + (at - t)];
    if (std::memcmp(was, now, end - at) == 0) continue;
    const size_t first = FirstDifference(was, now, end - at);
    const size_t last = EndOfDifference(was, now, end - at);
    const uint32_t b = at - group * line_bytes_;
    Mark(group, ByteColumns(b + uint32_t(first), uint32_t(last - first)));
  }
  std::memmove(&vram_[t], &vram_[f], bytes);
}

// The run must fit one line of 640 pixels, the size of the buffer.
void Vga::FillPixels(int x, int y, int n, uint8_t c) {
  if (!planar() || n <= 0) return;
  std::array<uint8_t, kPlanarWidth> fill;
  std::memset(fill.data(), c & 0x0F, size_t(n));
  SetPixels(x, y, fill.data(), n);
}

uint8_t Vga::ReadPlanes(uint32_t off) const {
  if (off >= kPlanarBytes) return 0xFF;
  const uint8_t* p = &vram_[off * 8];
  uint8_t v = 0;
  // Plane 0 is bit 0 of each colour, and the leftmost pixel ends up in bit 7.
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
  // Every byte is the value when the first is and each equals the next.
  if (vram_[0] == value && std::memcmp(&vram_[0], &vram_[1], vram_.size() - 1) == 0) return;
  std::fill(vram_.begin(), vram_.end(), value);
  MarkAll();
}

void Vga::LoadGlyphs(const uint8_t* font, int height) {
  // Zeroed first, so an 8-line font leaves the other 24 bytes of each glyph blank. The height must
  // not exceed kGlyphStride, and the font must hold 256 * height bytes.
  std::array<uint8_t, 256 * kGlyphStride> glyphs{};
  for (int ch = 0; ch < 256; ++ch)
    std::memcpy(&glyphs[ch * kGlyphStride], font + ch * height, size_t(height));
  if (glyphs == glyphs_) return;
  glyphs_ = glyphs;
  MarkAll();
}

uint64_t Vga::FrameAt(Nanos t) const {
  // Times before the last mode set count as frame 0.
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
  // The bit is set at a frame's start and clears after the retrace time. With kTiming449, 10,000
  // ns into a frame, it clears at 63,555 and is next set at 14,268,123.
  return set ? frame_start + timing_.frame : frame_start + timing_.retrace;
}

uint8_t Vga::In(uint16_t port) {
  switch (port) {
    case port::kDacData: {
      const Rgb6& e = dac_[dac_read_index_];
      const uint8_t v = dac_read_step_ == 0 ? e.red : dac_read_step_ == 1 ? e.green : e.blue;
      if (++dac_read_step_ == 3) {
        dac_read_step_ = 0;
        // The 8-bit index wraps from 255 to 0.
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
      // Red and green wait in the latch and the entry is set only with blue, so a half-sent colour
      // is never shown. Selecting a write index restarts at red.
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
