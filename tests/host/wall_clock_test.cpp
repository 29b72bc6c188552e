// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS date and time on the host's wall clock: re-basing them.
#include "platform/host/wall_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/host/dos_clock.h"

namespace host_test {
namespace {

// A machine whose clock stands at `now` (on a virtual clock) with its DOS
// clock re-based on `wall`; what DOS then reads.
std::optional<std::string> ReadAfterRebase(pc::Nanos now, const host::WallTime& wall) {
  pc::VirtualClock clock;
  clock.SleepUntil(now);
  pc::MachineConfig config;
  config.date = {2010, 6, 15, 2};
  config.time = {8, 0, 0, 0};
  if (!host::RebaseDosClock(config, now, wall)) return std::nullopt;
  pc::Machine m(clock, config);
  return DosNow(m);
}

TEST(WallClock, RebasedDosClockReadsTheWallTime) {
  struct Case {
    pc::Nanos now;
    host::WallTime wall;
    const char* dos;
  };
  const Case cases[] = {
      {0, Wall(1996, 2, 29, At(12, 0, 0, 0)), "1996-02-29 4 12:00:00.00"},
      {5 * kSecond, Wall(1996, 2, 29, At(12, 0, 0, 0)), "1996-02-29 4 12:00:00.00"},
      // Powered on days ago, before midnight of a leap February.
      {3 * kDay + kHour + 7 * kMs, Wall(2000, 3, 1, At(0, 30, 0, 0)), "2000-03-01 3 00:30:00.00"},
      {40 * kDay, Wall(1980, 1, 1, At(0, 0, 0, 1)), "1980-01-01 2 00:00:00.01"},
      {kDay - 1, Wall(2099, 12, 31, At(23, 59, 59, 99)), "2099-12-31 4 23:59:59.99"},
      // Rounded up to the hundredth, never behind the wall clock.
      {0, Wall(1995, 3, 5, At(9, 4, 0, 0) + 3 * kMs), "1995-03-05 0 09:04:00.01"},
      // At 09:04:00.003000456, no later than the next hundredth.
      {123 * kMs + 456, Wall(1995, 3, 5, At(9, 4, 0, 0) + 1), "1995-03-05 0 09:04:00.00"},
      {0, Wall(1995, 12, 31, kDay - 5 * kMs), "1996-01-01 1 00:00:00.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAfterRebase(c.now, c.wall), c.dos) << c.dos;
  }
}

TEST(WallClock, OutsideTheDosYearsNothingChanges) {
  pc::MachineConfig config;
  config.date = {2010, 6, 15, 2};
  config.time = {8, 0, 0, 0};
  EXPECT_FALSE(host::RebaseDosClock(config, 0, Wall(2100, 1, 1, At(0, 0, 1, 0))));
  EXPECT_FALSE(host::RebaseDosClock(config, 0, Wall(1979, 12, 31, At(23, 0, 0, 0))));
  EXPECT_EQ(config.date.year, 2010);
  EXPECT_EQ(config.time.hour, 8);
}

TEST(WallClock, LocalTimeIsADosDateAndATimeOfDay) {
  const host::WallTime now = host::LocalWallTime();
  EXPECT_LT(now.since_midnight, kDay);
  EXPECT_GE(now.date.month, 1);
  EXPECT_LE(now.date.month, 12);
  EXPECT_GE(now.date.day, 1);
  EXPECT_LE(now.date.day, 31);
  EXPECT_EQ(now.date.day_of_week, pc::DayOfWeek(now.date.year, now.date.month, now.date.day));
}

}  // namespace
}  // namespace host_test
