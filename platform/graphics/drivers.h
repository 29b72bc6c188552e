// SPDX-License-Identifier: GPL-2.0-or-later
// The kit's display driver images. A driver linked into a program is a small
// byte image that RegisterDriver checks before it accepts the driver:
//
//   offset 0..3   signature "GKDV"
//   offset 4      format version, kDriverFormatVersion
//   offset 5      driver number (1..kMaxDriverNumber)
//   offset 6      length n of the name, 1..8
//   offset 7..    the name, n printable ASCII bytes
//   offset 7 + n  check byte: all bytes of the image add up to 0 modulo 256
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/graphics/graphics_kit.h"

namespace gfx {

inline constexpr std::array<uint8_t, 4> kDriverSignature{'G', 'K', 'D', 'V'};
inline constexpr uint8_t kDriverFormatVersion = 1;
inline constexpr size_t kDriverHeaderBytes = 7;  // signature, version, number, name length
inline constexpr size_t kDriverNameMax = 8;

struct DriverInfo {
  int number = 0;
  std::string_view name;  // points into the image
};

// The driver an image describes, or nothing when the image is not a driver of
// the kit (wrong signature, version, number, length or check byte).
std::optional<DriverInfo> ReadDriverImage(std::span<const uint8_t> image);

// Builds a driver image at compile time; `name` is a string literal.
template <size_t L>
constexpr std::array<uint8_t, kDriverHeaderBytes + (L - 1) + 1> MakeDriverImage(
    const char (&name)[L], uint8_t number) {
  static_assert(L >= 2 && L - 1 <= kDriverNameMax, "driver names have 1 to 8 characters");
  std::array<uint8_t, kDriverHeaderBytes + (L - 1) + 1> image{};
  for (size_t i = 0; i < kDriverSignature.size(); ++i) image[i] = kDriverSignature[i];
  image[4] = kDriverFormatVersion;
  image[5] = number;
  image[6] = uint8_t(L - 1);
  for (size_t i = 0; i + 1 < L; ++i) image[kDriverHeaderBytes + i] = uint8_t(name[i]);
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < image.size(); ++i) sum = uint8_t(sum + image[i]);
  image.back() = uint8_t(0x100 - sum);
  return image;
}

}  // namespace gfx
