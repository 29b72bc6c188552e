// SPDX-License-Identifier: GPL-2.0-or-later
// The host's local wall clock, and the DOS date and time kept in step with it.
#pragma once

#include <functional>

#include "platform/pc/machine.h"

namespace host {

// A local date and time of day.
struct WallTime {
  pc::DosDate date;              // weekday filled in
  pc::Nanos since_midnight = 0;  // below one day
};

// The host's local date and time now.
WallTime LocalWallTime();

// Where a window run reads the wall clock; tests put a fake one in its place.
using WallClock = std::function<WallTime()>;

// DOS dates run from 1980 to 2099.
bool IsDosYear(int year);

// Sets the DOS clock's start (its date and time at power-on) so that at `now` on its clock the
// DOS date and time are `wall` (to the hundredth, never behind it): the DOS
// clock is re-based, the machine's clock and all that paces on it stay as they
// are. False, and nothing changed, when `wall` lies outside the DOS years.
bool RebaseDosClock(pc::DosClockStart& start, pc::Nanos now, const WallTime& wall);

}  // namespace host
