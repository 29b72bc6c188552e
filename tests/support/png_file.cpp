// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/png_file.h"

#include <png.h>

namespace testing_support {

// Decodes through libpng's simplified API: the header gives the size, then the pixels are
// converted to RGB. On a failed second step `out` already holds the size and a zeroed buffer.
bool ReadPng(const std::string& path, Picture& out) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  out.width = int(png.width);
  out.height = int(png.height);
  out.rgb.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, out.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace testing_support
