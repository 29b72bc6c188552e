// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's real clock in a page: the browser's monotonic clock
// (performance.now), and sleeps that give control back to the browser.
#pragma once

#include "platform/pc/clock.h"
#include "platform/web/page.h"

namespace web {

class BrowserClock final : public pc::Clock {
 public:
  explicit BrowserClock(Page& page);
  pc::Nanos Now() const override;
  void SleepUntil(pc::Nanos t) override;
  // Milliseconds to wait for `t`, rounded up: a timer never fires early, so a
  // wait ends at or after t, not in a string of short retries.
  static double MillisecondsUntil(pc::Nanos now, pc::Nanos t);

 private:
  Page& page_;
  double start_ms_;
};

}  // namespace web
