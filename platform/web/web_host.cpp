// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/web_host.h"

#include "platform/host/frame_image.h"
#include "platform/host/key_mapping.h"
#include "platform/host/row_colours.h"
#include "platform/host/wall_clock.h"
#include "platform/web/browser_clock.h"

namespace web {

WebHost::WebHost(Page& page, bool follow_wall_clock)
    : page_(page), follow_wall_clock_(follow_wall_clock) {}

void WebHost::TakeKeys(pc::Machine& m) {
  while (const std::optional<BrowserKeyEvent> e = page_.NextKey()) {
    const std::optional<host::HostKey> key =
        host::KeyFromBrowser(e->code, e->key, e->shift, e->ctrl, e->alt);
    if (!key) continue;
    if (key->ctrl_break) {
      m.keyboard.CtrlBreak();
    } else {
      m.keyboard.Press(key->code);
    }
  }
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
  page_.Draw(reinterpret_cast<const uint8_t*>(rgba_.data()), frame.width, frame.height,
             redraw_.front().y, redraw_.back().y + 1);
}

void WebHost::Idle(pc::Machine& m, pc::Nanos until, bool wake_on_key) {
  const uint64_t presses = m.keyboard.presses();
  for (;;) {
    TakeKeys(m);
    if (wake_on_key && m.keyboard.presses() != presses) break;
    const pc::Nanos now = m.clock.Now();
    pc::Nanos wake = until;
    if (pacer_.Due(m.vga, stage_.Pending(m), now, wake)) Present(m);
    if (now >= until) break;
    page_.Wait(BrowserClock::MillisecondsUntil(now, wake));
  }
  // The program reads the DOS time after the wait: the browser's local time.
  // Outside the DOS years the DOS clock runs on from where it is.
  pc::DosClockStart start = m.dos_clock();
  if (follow_wall_clock_ && host::RebaseDosClock(start, m.clock.Now(), host::LocalWallTime())) {
    m.SetDosClock(start);
  }
}

void WebHost::Finish(pc::Machine& m) {
  if (stage_.Pending(m)) Present(m);
}

}  // namespace web
