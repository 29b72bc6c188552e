// SPDX-License-Identifier: GPL-2.0-or-later
// A window run that keeps the DOS date and time on a wall clock which jumps
// while the pacing stays put.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_core.h"
#include "platform/window/window.h"
#include "tests/host/dos_clock.h"
#include "tests/support/xvfb.h"

namespace host_test {
namespace {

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
}  // namespace host_test
