// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/clock.h"

#include <thread>

namespace pc {

// Counts nanoseconds from construction on the steady clock; SleepUntil adds the same start to turn
// machine time back into host time.
RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

Nanos RealClock::Now() const {
  return Nanos(std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now() - start_)
                   .count());
}

void RealClock::SleepUntil(Nanos t) {
  std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(t));
}

}  // namespace pc
