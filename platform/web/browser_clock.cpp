// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/browser_clock.h"

#include <emscripten.h>

#include <cmath>

namespace web {

BrowserClock::BrowserClock(Page& page) : page_(page), start_ms_(emscripten_get_now()) {}

pc::Nanos BrowserClock::Now() const {
  const double ms = emscripten_get_now() - start_ms_;
  return ms <= 0 ? 0 : pc::Nanos(ms * 1e6);
}

double BrowserClock::MillisecondsUntil(pc::Nanos now, pc::Nanos t) {
  // A remainder of 2.3 ms gives 3; a time already reached gives 0.
  return t <= now ? 0 : std::ceil(double(t - now) / 1e6);
}

void BrowserClock::SleepUntil(pc::Nanos t) {
  // Input can end a page wait early, so the clock is read again and the remainder waited for until
  // t is reached.
  for (pc::Nanos now = Now(); now < t; now = Now()) page_.Wait(MillisecondsUntil(now, t));
}

}  // namespace web
