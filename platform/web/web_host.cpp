// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/web_host.h"

#include "platform/host/frame_image.h"
#include "platform/host/key_mapping.h"
#include "platform/host/row_colours.h"
#include "platform/web/browser_clock.h"

namespace web {

// Connects a running machine to a browser page: key events are drained from the page and
// translated, waits are handed to it in milliseconds, and frames are converted to RGBA for its
// canvas. The output stage tells whether a frame is pending and, when scanned, what changed in it.
// The RGBA buffer lives from one frame to the next, so a later frame need only overwrite the
// pixels to draw again.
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

// Only the rows that changed, or that show a colour that changed, are
// converted and handed to the canvas: it holds colours, not DAC indices.
void WebHost::Present(const pc::Machine& m) {
  pc::FrameChanges changes;
  const pc::Frame& frame = stage_.Scan(m, &changes);
  if (!changes.Any()) return;
  host::PackedDac colours;
  host::PackDac(frame, host::kRgbaBytes, colours);
  const size_t width = size_t(frame.width);
  if (changes.geometry || changes.border) page_.SetBorder(frame.BorderColour());
  if (changes.geometry) {
    rgba_.resize(width * size_t(frame.height));
    host::PackRows(frame, colours, 0, frame.height, 0, frame.width, rgba_.data(), width);
    // The whole picture was just converted, so what was recorded of each row's colours no longer
    // applies.
    row_colours_.known.clear();
    page_.Draw(reinterpret_cast<const uint8_t*>(rgba_.data()), frame.width, frame.height, 0,
               frame.height);
    return;
  }
  host::RowsToRedraw(frame, changes, row_colours_, redraw_);
  if (redraw_.empty()) return;
  for (const pc::RowChange& r : redraw_) {
    host::PackRows(frame, colours, r.y, r.y + 1, r.x0, r.x1,
                   rgba_.data() + size_t(r.y) * width + size_t(r.x0), width);
  }
  // One range covers the first to the last redrawn row, which relies on redraw_ being in ascending
  // order. Rows 10 and 40 send 10 to 41; those between are still current in the buffer.
  page_.Draw(reinterpret_cast<const uint8_t*>(rgba_.data()), frame.width, frame.height,
             redraw_.front().y, redraw_.back().y + 1);
}

}  // namespace web
