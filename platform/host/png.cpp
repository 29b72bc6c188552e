// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/png.h"

#include <png.h>

#include <cerrno>
#include <cstring>

#include "platform/host/os.h"

namespace host {

bool WritePng(const Image& image, FILE* file, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  // The reason of a failed write is the system's (a full disk, ...), which
  // libpng only calls "Write Error".
  errno = 0;
  const bool written =
      png_image_write_to_stdio(&png, file, 0, image.rgb.data(), image.width * 3, nullptr) != 0;
  int reason = written ? 0 : errno;
  const bool flushed = std::fflush(file) == 0;
  if (!flushed && reason == 0) reason = errno;
  const bool closed = std::fclose(file) == 0;
  if (!closed && reason == 0) reason = errno;
  if (written && flushed && closed) return true;
  if (reason != 0) {
    error = std::strerror(reason);
  } else {
    error = png.message[0] != '\0' ? png.message : "cannot write the file";
  }
  png_image_free(&png);
  return false;
}

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  FILE* f = OpenFile(path, "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  if (!WritePng(image, f, error)) {
    // What was begun goes; a device such as /dev/full stays.
    if (KindOfPath(path) == PathKind::kFile) RemoveFile(path);
    return false;
  }
  return true;
}

bool SaveScreenshot(const pc::Machine& m, const std::string& path, std::string& error) {
  Image image;
  RenderScreen(m, image);
  return WritePng(image, path, error);
}

}  // namespace host
