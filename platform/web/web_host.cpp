// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/web_host.h"

#include <algorithm>
#include <array>

#include "platform/host/key_mapping.h"
#include "platform/web/browser_clock.h"

namespace web {
namespace {

// A DAC colour as the canvas's RGBA bytes in one little-endian word.
uint32_t Rgba(pc::Rgb8 c) {
  return uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16 | 0xFF000000u;
}

}  // namespace

WebHost::WebHost(Page& page) : page_(page) {}

void WebHost::PollKeys(pc::Machine&, std::vector<host::HostKey>& keys) {
  while (const std::optional<BrowserKeyEvent> e = page_.NextKey()) {
    if (const auto key = host::KeyFromBrowser(e->code, e->key, e->shift, e->ctrl, e->alt)) {
      keys.push_back(*key);
    }
  }
}

bool WebHost::FramePending(const pc::Machine& m) const {
  return stage_.Pending(m);
}

void WebHost::Show(const pc::Machine& m) {
  Present(m);
}

void WebHost::Wait(pc::Machine& m, pc::Nanos wake) {
  page_.Wait(BrowserClock::MillisecondsUntil(m.clock.Now(), wake));
}

// Only the rows that changed are converted and handed to the canvas.
void WebHost::Present(const pc::Machine& m) {
  pc::FrameChanges changes;
  const pc::Frame& frame = stage_.Scan(m, &changes);
  if (!changes.Any()) return;
  std::array<uint32_t, 256> colours;
  std::transform(frame.dac.begin(), frame.dac.end(), colours.begin(), Rgba);
  const size_t width = size_t(frame.width);
  const auto convert = [&](int y0, int y1) {
    const uint8_t* src = frame.pixels.data() + size_t(y0) * width;
    uint32_t* dst = rgba_.data() + size_t(y0) * width;
    for (size_t i = 0, n = size_t(y1 - y0) * width; i < n; ++i) dst[i] = colours[src[i]];
  };
  int y0 = 0, y1 = frame.height;
  if (changes.all) {
    rgba_.resize(width * size_t(frame.height));
    convert(0, frame.height);
    page_.SetBorder(frame.BorderColour());
  } else {
    for (const pc::LineSpan& span : changes.lines) convert(span.y, span.y + span.h);
    y0 = changes.lines.front().y;
    y1 = changes.lines.back().y + changes.lines.back().h;
  }
  page_.Draw(reinterpret_cast<const uint8_t*>(rgba_.data()), frame.width, frame.height, y0, y1);
}

}  // namespace web
