// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/frame_image.h"

namespace host {

// Each channel is widened to 32 bits before its shift, as a shift by 24 could overflow an int.
// With shifts 0, 8, 16 and fixed FF000000h, the channels 12h, 34h, 56h give FF563412h.
uint32_t PackPixel(const PixelFormat32& f, pc::Rgb8 c) {
  return uint32_t(c.red) << f.red_shift | uint32_t(c.green) << f.green_shift |
         uint32_t(c.blue) << f.blue_shift | f.fixed;
}

void PackDac(const pc::Frame& frame, const PixelFormat32& format, PackedDac& out) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = PackPixel(format, frame.dac[i]);
}

void PackRows(const pc::Frame& frame, const PackedDac& dac, int y0, int y1, int x0, int x1,
              uint32_t* out, size_t pitch) {
  // Needs x1 >= x0: a negative width would become a huge unsigned count.
  const size_t n = size_t(x1 - x0);
  // The pitch counts pixels, not bytes, and may exceed n to leave the rest of each output row
  // untouched.
  for (int y = y0; y < y1; ++y, out += pitch) {
    const uint8_t* src = &frame.pixels[size_t(y) * size_t(frame.width) + size_t(x0)];
    for (size_t i = 0; i < n; ++i) out[i] = dac[src[i]];
  }
}

void FrameToImage(const pc::Frame& frame, Image& out) {
  // Must come before pixels.data() is taken, since resizing may move the buffer.
  out.Resize(frame.width, frame.height);
  PackedDac dac;
  PackDac(frame, kRgbaBytes, dac);
  PackRows(frame, dac, 0, frame.height, 0, frame.width, out.pixels.data(), size_t(frame.width));
}

void RenderScreen(const pc::Machine& m, Image& out) {
  pc::OutputStage stage;
  FrameToImage(stage.Scan(m), out);
}

}  // namespace host
