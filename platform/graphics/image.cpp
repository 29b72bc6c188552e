// SPDX-License-Identifier: GPL-2.0-or-later
// Image blocks in PC memory: ImageSize, GetImage and PutImage.
//
// Block layout: a 16-bit width - 1, a 16-bit height - 1 (both little-endian),
// then the rows from the top, each in (width + 1) / 2 bytes holding two pixels
// per byte, the left one in the high nibble.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/graphics/graphics_kit.h"

namespace gfx {
namespace {

constexpr uint32_t kBlockHeaderBytes = 4;

uint32_t RowBytes(uint32_t width) {
  return (width + 1) / 2;
}

uint32_t BlockBytes(uint32_t width, uint32_t height) {
  return kBlockHeaderBytes + height * RowBytes(width);
}

// A byte of the block; offsets wrap inside the segment as on the CPU.
pc::FarPtr At(pc::FarPtr block, uint32_t i) {
  return {block.segment, uint16_t(block.offset + i)};
}

}  // namespace

uint16_t GraphicsKit::ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const {
  const uint32_t width = uint32_t(std::abs(x2 - x1)) + 1;
  const uint32_t height = uint32_t(std::abs(y2 - y1)) + 1;
  const uint32_t bytes = BlockBytes(width, height);
  return bytes > 0xFFFF ? 0 : uint16_t(bytes);
}

void GraphicsKit::GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, pc::FarPtr block) {
  if (!Drawable()) return;
  // A rectangle too large for one block has no block the caller could hold.
  if (ImageSize(x1, y1, x2, y2) == 0) return;
  const int left = std::min(x1, x2), top = std::min(y1, y2);
  const uint32_t width = uint32_t(std::abs(x2 - x1)) + 1;
  const uint32_t height = uint32_t(std::abs(y2 - y1)) + 1;
  auto& mem = m_.memory;
  mem.Write16(At(block, 0), uint16_t(width - 1));
  mem.Write16(At(block, 2), uint16_t(height - 1));
  uint32_t i = kBlockHeaderBytes;
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t col = 0; col < width; col += 2) {
      const uint8_t hi = GetPixel(int16_t(left + col), int16_t(top + row));
      const uint8_t lo =
          col + 1 < width ? GetPixel(int16_t(left + col + 1), int16_t(top + row)) : 0;
      mem.Write8(At(block, i++), uint8_t(hi << 4 | lo));
    }
  }
}

void GraphicsKit::PutImage(int16_t x, int16_t y, pc::FarPtr block, uint16_t op) {
  if (!Drawable()) return;
  if (op > kNotPut) {
    result_ = grError;
    return;
  }
  const auto& mem = m_.memory;
  const uint32_t width = uint32_t(mem.Read16(At(block, 0))) + 1;
  const uint32_t height = uint32_t(mem.Read16(At(block, 2))) + 1;
  const uint32_t row_bytes = RowBytes(width);
  // A visible run is at most a screen line: no allocation per call.
  std::array<uint8_t, kScreenWidth + 2> src;
  std::array<uint8_t, kScreenWidth> out;
  for (uint32_t row = 0; row < height; ++row) {
    // Only the visible part of the row is read and written, as one run.
    const int py = y + int(row);
    int c0 = x, c1 = x + int(width) - 1;
    if (!VisibleSpan(py, c0, c1)) continue;
    const uint32_t line = kBlockHeaderBytes + row * row_bytes;
    const uint32_t first = uint32_t(c0 - x), last = uint32_t(c1 - x);
    for (uint32_t col = first & ~1u; col <= last; col += 2) {
      const uint8_t packed = mem.Read8(At(block, line + col / 2));
      src[col - (first & ~1u)] = packed >> 4;
      src[col - (first & ~1u) + 1] = packed & 0x0F;
    }
    const int n = c1 - c0 + 1;
    const uint8_t* from = &src[first & 1u];
    const uint8_t* dst = m_.vga.PixelRow(viewport_.y1 + py) + viewport_.x1 + c0;
    switch (op) {
      case kXorPut:
        for (int i = 0; i < n; ++i) out[i] = dst[i] ^ from[i];
        break;
      case kOrPut:
        for (int i = 0; i < n; ++i) out[i] = dst[i] | from[i];
        break;
      case kAndPut:
        for (int i = 0; i < n; ++i) out[i] = dst[i] & from[i];
        break;
      case kNotPut:
        for (int i = 0; i < n; ++i) out[i] = uint8_t(~from[i] & 0x0F);
        break;
      default:
        std::copy_n(from, n, out.begin());
        break;
    }
    m_.vga.SetPixels(viewport_.x1 + c0, viewport_.y1 + py, out.data(), n);
  }
}

}  // namespace gfx
