// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/png.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

// libpng reports an error by a long jump back to the write; its message
// goes into `message` first.
struct PngFailure {
  char message[128] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// An 8-bit RGB file with an sRGB chunk, the rows given with a filler byte
// after each pixel; false on an error (its message in `failure`).
bool WriteRows(const Image& image, FILE* file, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // kRgbaBytes: red, green, blue, filler
  for (int y = 0; y < image.height; ++y) {
    png_write_row(
        png, reinterpret_cast<png_const_bytep>(&image.pixels[size_t(y) * size_t(image.width)]));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Image& image, FILE* file, std::string& error) {
  // The reason of a failed write is the system's (a full disk, ...), which
  // libpng only calls "Write Error".
  PngFailure failure;
  errno = 0;
  const bool written = WriteRows(image, file, failure);
  int reason = written ? 0 : errno;
  const bool flushed = std::fflush(file) == 0;
  if (!flushed && reason == 0) reason = errno;
  const bool closed = std::fclose(file) == 0;
  if (!closed && reason == 0) reason = errno;
  if (written && flushed && closed) return true;
  if (reason != 0) {
    error = std::strerror(reason);
  } else {
    error = failure.message[0] != '\0' ? failure.message : "cannot write the file";
  }
  return false;
}

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  if (!WritePng(image, f, error)) {
    // What was begun goes; a device such as /dev/full stays.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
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
