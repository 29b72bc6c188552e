// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/frame_image.h"

namespace host {

void FrameToImage(const pc::Frame& frame, Image& out, int y0, int y1) {
  if (out.width != frame.width || out.height != frame.height) {
    out.width = frame.width;
    out.height = frame.height;
    out.rgb.assign(size_t(frame.width) * frame.height * 3, 0);
  }
  for (int y = y0; y < y1; ++y) {
    const uint8_t* src = &frame.pixels[size_t(y) * frame.width];
    uint8_t* dst = out.At(0, y);
    for (int x = 0; x < frame.width; ++x, dst += 3) {
      const pc::Rgb8 c = frame.dac[src[x]];
      dst[0] = c.red;
      dst[1] = c.green;
      dst[2] = c.blue;
    }
  }
}

void FrameToImage(const pc::Frame& frame, Image& out) {
  FrameToImage(frame, out, 0, frame.height);
}

void RenderScreen(const pc::Machine& m, Image& out) {
  pc::OutputStage stage;
  FrameToImage(stage.Scan(m), out);
}

}  // namespace host
