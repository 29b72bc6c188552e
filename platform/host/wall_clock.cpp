// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/wall_clock.h"

#include <algorithm>
#include <cstdint>

#include "platform/host/os.h"

namespace host {
namespace {

constexpr pc::Nanos kNanosPerSecond = 1'000'000'000;
constexpr pc::Nanos kNanosPerDay = 86'400 * kNanosPerSecond;
constexpr pc::Nanos kNanosPerHundredth = 10'000'000;

}  // namespace

WallTime LocalWallTime() {
  const LocalTimeReading now = ReadLocalTime();
  const std::tm& local = now.local;
  WallTime wall;
  wall.date = pc::DosDate{uint16_t(local.tm_year + 1900), uint8_t(local.tm_mon + 1),
                          uint8_t(local.tm_mday), uint8_t(local.tm_wday)};
  // A leap second is held at :59.
  const pc::Nanos seconds = (pc::Nanos(local.tm_hour) * 60 + pc::Nanos(local.tm_min)) * 60 +
                            pc::Nanos(std::min(local.tm_sec, 59));
  wall.since_midnight = seconds * kNanosPerSecond + pc::Nanos(now.nanos);
  return wall;
}

bool IsDosYear(int year) {
  return year >= pc::kFirstDosYear && year <= pc::kLastDosYear;
}

bool RebaseDosClock(pc::DosClockStart& config, pc::Nanos now, const WallTime& wall) {
  if (!IsDosYear(wall.date.year)) return false;
  // The DOS clock reads power-on time of day + now, counted from the power-on
  // date: find the time of day at power-on, and how many days before the
  // wall's date that was.
  int64_t at_power_on = int64_t(std::min(wall.since_midnight, kNanosPerDay - 1)) - int64_t(now);
  int64_t days_before = 0;
  if (at_power_on < 0) {
    days_before = (-at_power_on + int64_t(kNanosPerDay) - 1) / int64_t(kNanosPerDay);
    at_power_on += days_before * int64_t(kNanosPerDay);
  }
  // The DOS time holds hundredths: round up, so that it never lags the wall.
  pc::Nanos start =
      (pc::Nanos(at_power_on) + kNanosPerHundredth - 1) / kNanosPerHundredth * kNanosPerHundredth;
  if (start >= kNanosPerDay) {
    start -= kNanosPerDay;
    --days_before;
  }
  const uint64_t hundredths = start / kNanosPerHundredth;
  config.date = pc::AddDays(wall.date, -days_before);
  config.time = pc::DosTime{uint8_t(hundredths / 360'000), uint8_t(hundredths / 6000 % 60),
                            uint8_t(hundredths / 100 % 60), uint8_t(hundredths % 100)};
  return true;
}

}  // namespace host
