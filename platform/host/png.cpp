#include "platform/host/png.h"

#include <png.h>

#include <cstring>

namespace host {

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), image.width * 3, nullptr)) {
    error = png.message[0] != '\0' ? png.message : "cannot write the file";
    png_image_free(&png);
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
