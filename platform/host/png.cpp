// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/png.h"

#include <png.h>

#include <cerrno>
#include <cstring>

#include "platform/host/output_file.h"

namespace host {

bool EncodePng(const Image& image, std::string& out, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  // First the size, then the bytes.
  png_alloc_size_t size = 0;
  bool encoded = png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(),
                                           image.width * 3, nullptr) != 0;
  if (encoded) {
    out.resize(size);
    encoded = png_image_write_to_memory(&png, out.data(), &size, 0, image.rgb.data(),
                                        image.width * 3, nullptr) != 0;
    out.resize(size);
  }
  if (encoded) return true;
  error = png.message[0] != '\0' ? png.message : "cannot encode the picture";
  png_image_free(&png);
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
