// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/output_file.h"

namespace host {

namespace {

// libpng reports an error by a long jump back to the encoder; its message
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

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

}  // namespace

bool EncodePng(const Image& image, std::string& out, std::string& error) {
  PngFailure failure;
  out.clear();
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = failure.message[0] != '\0' ? failure.message : "cannot encode the picture";
    return false;
  }
  // An 8-bit RGB file with an sRGB chunk, the rows given with a filler byte
  // after each pixel.
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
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
  return false;
}

bool WritePng(const Image& image, FILE* file, std::string& error) {
  std::string png;
  bool written = EncodePng(image, png, error);
  errno = 0;
  if (written &&
      (std::fwrite(png.data(), 1, png.size(), file) != png.size() || std::fflush(file) != 0)) {
    error = errno ? std::strerror(errno) : "cannot write the file";
    written = false;
  }
  if (std::fclose(file) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  return written;
}

bool WritePng(const Image& image, const std::string& path, std::string& error,
              std::optional<pc::Nanos> patience) {
  std::string png;
  return EncodePng(image, png, error) && WriteOutputFile(path, png, patience, error);
}

bool SaveScreenshot(const pc::Machine& m, const std::string& path, std::string& error,
                    std::optional<pc::Nanos> patience) {
  Image image;
  RenderScreen(m, image);
  return WritePng(image, path, error, patience);
}

}  // namespace host
