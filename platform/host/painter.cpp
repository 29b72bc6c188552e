#include "platform/host/painter.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

uint32_t Pack(const PixelFormat32& f, const uint8_t* rgb) {
  return uint32_t(rgb[0]) << f.red_shift | uint32_t(rgb[1]) << f.green_shift |
         uint32_t(rgb[2]) << f.blue_shift | f.fixed;
}

bool SameRow(const Image& a, const Image& b, int y) {
  const size_t row = size_t(a.width) * 3;
  return std::memcmp(a.rgb.data() + y * row, b.rgb.data() + y * row, row) == 0;
}

}  // namespace

std::vector<RowSpan> MonitorPainter::Paint(const Image& screen, const uint8_t border[3],
                                           const Canvas& canvas, const PictureRect& picture,
                                           const PixelFormat32& format, bool full) {
  std::vector<RowSpan> spans;
  if (canvas.width <= 0 || canvas.height <= 0 || screen.width <= 0 || screen.height <= 0 ||
      picture.x < 0 || picture.y < 0 || picture.w <= 0 || picture.h <= 0 ||
      picture.x + picture.w > canvas.width || picture.y + picture.h > canvas.height) {
    return spans;
  }
  const uint32_t border_pixel = Pack(format, border);
  full = full || !painted_ || screen.width != last_.width || screen.height != last_.height ||
         border_pixel != last_border_ || !(picture == last_picture_) ||
         canvas.width != last_canvas_w_ || canvas.height != last_canvas_h_ ||
         !(format == last_format_);
  if (full) {
    x_map_.resize(size_t(std::max(picture.w, 0)));
    for (int x = 0; x < picture.w; ++x) x_map_[x] = int(int64_t(x) * screen.width / picture.w);
    for (int y = 0; y < canvas.height; ++y) {
      std::fill_n(canvas.pixels + size_t(y) * canvas.pitch, canvas.width, border_pixel);
    }
    spans.push_back({0, canvas.height});
  }
  row_.resize(size_t(screen.width));
  int converted = -1;    // source row now in row_
  int last_source = -1;  // source row of the last painted picture row
  for (int py = 0; py < picture.h; ++py) {
    const int cy = picture.y + py;
    const int sy = int(int64_t(py) * screen.height / picture.h);
    if (!full && SameRow(screen, last_, sy)) continue;
    uint32_t* dst = canvas.pixels + size_t(cy) * canvas.pitch + picture.x;
    if (sy == last_source) {  // the row above shows the same source row
      std::memcpy(dst, dst - canvas.pitch, size_t(picture.w) * 4);
    } else {
      if (converted != sy) {
        const uint8_t* src = screen.At(0, sy);
        for (int x = 0; x < screen.width; ++x) row_[x] = Pack(format, src + 3 * x);
        converted = sy;
      }
      for (int x = 0; x < picture.w; ++x) dst[x] = row_[x_map_[x]];
    }
    last_source = sy;
    if (!full) {
      if (!spans.empty() && spans.back().y + spans.back().h == cy) {
        ++spans.back().h;
      } else {
        spans.push_back({cy, 1});
      }
    }
  }
  last_ = screen;
  last_border_ = border_pixel;
  last_picture_ = picture;
  last_canvas_w_ = canvas.width;
  last_canvas_h_ = canvas.height;
  last_format_ = format;
  painted_ = true;
  return spans;
}

}  // namespace host
