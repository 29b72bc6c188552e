// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS date and time on the host's wall clock: re-basing them, and a window
// run that keeps them on a wall clock which jumps while the pacing stays put.
#include "platform/host/wall_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/interrupts.h"
#include "platform/pc/registers.h"
#include "platform/window/window.h"
#include "tests/support/xvfb.h"

namespace {

constexpr pc::Nanos kSecond = 1'000'000'000;
constexpr pc::Nanos kMinute = 60 * kSecond;
constexpr pc::Nanos kHour = 60 * kMinute;
constexpr pc::Nanos kDay = 24 * kHour;
constexpr pc::Nanos kMs = pc::kNanosPerMilli;

pc::Nanos At(int h, int m, int s, int hundredths) {
  return h * kHour + m * kMinute + s * kSecond + pc::Nanos(hundredths) * 10 * kMs;
}

// What a program reads through INT 21h: "1996-02-29 4 12:00:00.00" (the
// digit after the date is the weekday, 0 = Sunday).
std::string DosNow(pc::Machine& m) {
  pc::Registers d;
  d.ax = 0x2A00;
  pc::Int21(m, d);
  pc::Registers t;
  t.ax = 0x2C00;
  pc::Int21(m, t);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %d %02d:%02d:%02d.%02d", d.cx, d.dh(), d.dl(),
                d.al(), t.ch(), t.cl(), t.dh(), t.dl());
  return text;
}

host::WallTime Wall(uint16_t y, uint8_t mo, uint8_t d, pc::Nanos since_midnight) {
  return {pc::DosDate{y, mo, d, pc::DayOfWeek(y, mo, d)}, since_midnight};
}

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

// A wall clock that runs with the machine's clock from 1999-12-31 23:59:59.90
// and is set forward or back by `offset` as the test goes.
struct FakeWall {
  const pc::Clock* clock = nullptr;
  int64_t offset = 0;
  host::WallTime operator()() const {
    const int64_t t = int64_t(At(23, 59, 59, 90)) + offset + int64_t(clock->Now());
    // Days from 1999-12-31 on; the test stays within a few of them.
    const int64_t day = t >= 0 ? t / int64_t(kDay) : -((-t + int64_t(kDay) - 1) / int64_t(kDay));
    const pc::Nanos in_day = pc::Nanos(t - day * int64_t(kDay));
    switch (day) {
      case -1:
        return Wall(1999, 12, 30, in_day);
      case 0:
        return Wall(1999, 12, 31, in_day);
      case 1:
        return Wall(2000, 1, 1, in_day);
      default:
        return Wall(2000, 1, 2, in_day);
    }
  }
};

// The expected reading: the fake wall clock now, to the hundredth.
std::string WallNow(const FakeWall& wall) {
  const host::WallTime w = wall();
  const uint64_t cs = w.since_midnight / (10 * kMs);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %d %02d:%02d:%02d.%02d", w.date.year,
                w.date.month, w.date.day, w.date.day_of_week, int(cs / 360000), int(cs / 6000 % 60),
                int(cs / 100 % 60), int(cs % 100));
  return text;
}

// The window host on a virtual clock, the test as its program.
class WindowClock : public testing::Test {
 protected:
  void Open(bool follow) {
    xvfb_binary_ = testing_support::FindInPath("Xvfb");
    if (xvfb_binary_.empty()) GTEST_SKIP() << "Xvfb is not installed";
    server_.emplace(xvfb_binary_);
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    display_.emplace(server_->display());
    host::WindowSettings settings;
    settings.program = "probe";
    settings.scale = 1;
    std::string error;
    window_ = host::WindowHost::Open(settings, error);
    ASSERT_TRUE(window_) << error;
    host::CoreSettings core;
    core.program = "probe";
    core.follow_wall_clock = follow;
    wall_.clock = &clock_;
    core.wall_clock = [this] { return wall_(); };
    core_.emplace(window_.get(), std::move(core));
    pc::MachineConfig config;  // stale power-on values: --date and --time
    config.date = {2010, 6, 15, 2};
    config.time = {8, 0, 0, 0};
    machine_.emplace(clock_, config);
    machine_->SetHost(&*core_);
    core_->FollowWallClock(*machine_);
  }
  void TearDown() override {
    machine_.reset();
    core_.reset();
    window_.reset();
    display_.reset();
    server_.reset();
  }

  // Waits for the start of the next retrace as the program does: to the end
  // of this one, then to the start of the next. Gives the time of that start.
  pc::Nanos NextRetrace() {
    machine_->PollRetraceUntil(false);
    machine_->PollRetraceUntil(true);
    return clock_.Now();
  }

  std::string xvfb_binary_;
  std::optional<testing_support::Xvfb> server_;
  std::optional<testing_support::ScopedDisplay> display_;
  pc::VirtualClock clock_;
  FakeWall wall_;
  std::unique_ptr<host::WindowHost> window_;
  std::optional<host::HostCore> core_;
  std::optional<pc::Machine> machine_;
};

TEST_F(WindowClock, DosTimeFollowsAWallClockThatJumps) {
  Open(true);
  if (IsSkipped()) return;
  pc::Machine& m = *machine_;
  EXPECT_EQ(DosNow(m), "1999-12-31 5 23:59:59.90");  // before the first wait
  m.WaitMilliseconds(50);
  EXPECT_EQ(DosNow(m), "1999-12-31 5 23:59:59.95");
  m.WaitMilliseconds(100);  // over midnight
  EXPECT_EQ(DosNow(m), "2000-01-01 6 00:00:00.05");
  EXPECT_EQ(DosNow(m), WallNow(wall_));

  // Retrace starts: a whole number of frames apart before and after the
  // jumps, on the machine's clock alone.
  std::vector<pc::Nanos> retraces{NextRetrace(), NextRetrace()};
  wall_.offset += int64_t(kHour);  // the host's clock is set an hour on
  retraces.push_back(NextRetrace());
  EXPECT_EQ(DosNow(m), WallNow(wall_));
  EXPECT_EQ(DosNow(m).substr(0, 16), "2000-01-01 6 01:");
  retraces.push_back(NextRetrace());
  EXPECT_EQ(DosNow(m), WallNow(wall_));

  wall_.offset -= int64_t(kDay);  // and a day back
  retraces.push_back(NextRetrace());
  EXPECT_EQ(DosNow(m), WallNow(wall_));
  EXPECT_EQ(DosNow(m).substr(0, 16), "1999-12-31 5 01:");
  retraces.push_back(NextRetrace());
  m.WaitMilliseconds(20);
  EXPECT_EQ(DosNow(m), WallNow(wall_));

  const pc::Nanos frame = retraces[1] - retraces[0];
  EXPECT_GT(frame, 14 * kMs);  // 70.09 Hz in text mode
  EXPECT_LT(frame, 15 * kMs);
  for (size_t i = 2; i < retraces.size(); ++i) {
    EXPECT_EQ(retraces[i] - retraces[i - 1], frame) << i;
  }
}

TEST_F(WindowClock, GivenDateAndTimeRunOnTheMachinesClock) {
  Open(false);
  if (IsSkipped()) return;
  pc::Machine& m = *machine_;
  EXPECT_EQ(DosNow(m), "2010-06-15 2 08:00:00.00");
  m.WaitMilliseconds(50);
  wall_.offset += int64_t(kHour);
  NextRetrace();
  EXPECT_EQ(DosNow(m).substr(0, 16), "2010-06-15 2 08:");
  wall_.offset -= int64_t(kDay);
  m.WaitMilliseconds(20);
  const pc::Nanos cs = clock_.Now() / (10 * kMs);
  char expected[40];
  std::snprintf(expected, sizeof expected, "2010-06-15 2 08:00:00.%02d", int(cs));
  EXPECT_EQ(DosNow(m), expected);
}

}  // namespace
