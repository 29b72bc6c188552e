// SPDX-License-Identifier: GPL-2.0-or-later
// The five display drivers linked into the calendar, and the check that
// RegisterDriver applies to a driver image.
#include "platform/graphics/drivers.h"

#include <algorithm>

namespace gfx {
namespace {

// Builds the driver images as compile-time byte arrays, exposes them as spans and parses an image
// back into its number and name. ReadDriverImage stops at the first check that fails and returns
// nullopt. It reads the layout that MakeDriverImage writes, so the two must change together.
constexpr auto kAttImage = MakeDriverImage("ATT", kAtt400);
constexpr auto kCgaImage = MakeDriverImage("CGA", kCga);
constexpr auto kEgaVgaImage = MakeDriverImage("EGAVGA", kEgaVga);
constexpr auto kHercImage = MakeDriverImage("HERC", kHercMono);
constexpr auto kPc3270Image = MakeDriverImage("PC3270", kPc3270);

}  // namespace

const std::span<const uint8_t> kAttDriver{kAttImage};
const std::span<const uint8_t> kCgaDriver{kCgaImage};
const std::span<const uint8_t> kEgaVgaDriver{kEgaVgaImage};
const std::span<const uint8_t> kHercDriver{kHercImage};
const std::span<const uint8_t> kPc3270Driver{kPc3270Image};

std::optional<DriverInfo> ReadDriverImage(std::span<const uint8_t> image) {
  // The shortest image has 9 bytes: the header, one name character and the check byte. This test
  // also keeps the header reads below in bounds.
  if (image.size() < kDriverHeaderBytes + 2) return std::nullopt;
  if (!std::equal(kDriverSignature.begin(), kDriverSignature.end(), image.begin()))
    return std::nullopt;
  if (image[4] != kDriverFormatVersion) return std::nullopt;
  const int number = image[5];
  if (number < 1 || number > kMaxDriverNumber) return std::nullopt;
  const size_t name_length = image[6];
  if (name_length < 1 || name_length > kDriverNameMax) return std::nullopt;
  // The length must match exactly, so trailing bytes are refused too: "CGA" needs 7 + 3 + 1 = 11.
  if (image.size() != kDriverHeaderBytes + name_length + 1) return std::nullopt;
  const auto name = image.subspan(kDriverHeaderBytes, name_length);
  if (!std::all_of(name.begin(), name.end(), [](uint8_t c) { return c > 0x20 && c < 0x7F; }))
    return std::nullopt;
  uint8_t sum = 0;
  for (uint8_t b : image) sum = uint8_t(sum + b);
  if (sum != 0) return std::nullopt;
  // The name is a view of the caller's bytes, which must outlive it.
  return DriverInfo{number, {reinterpret_cast<const char*>(name.data()), name.size()}};
}

}  // namespace gfx
