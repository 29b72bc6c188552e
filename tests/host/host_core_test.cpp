// SPDX-License-Identifier: GPL-2.0-or-later
// The host core on a device of the test's own, on the virtual clock: keys
// from the device and from the script, Ctrl-C, frames at the retrace after a
// change, the time limit and its line, the wall clock after a wait, and the
// settings a run's options give.
#include "platform/host/host_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/output_stage.h"

namespace {

using host::HostKey;

constexpr pc::Nanos kMs = pc::kNanosPerMilli;
constexpr HostKey kEnter{false, 0x1C0D};
constexpr HostKey kCtrlBreak{true, 0};

// A device whose keys come at set times of the machine's clock, and which
// notes when it shows a frame.
class TestDevice final : public host::HostDevice {
 public:
  std::vector<std::pair<pc::Nanos, HostKey>> keys;  // in the order of their times
  std::vector<pc::Nanos> shown;                     // when Show came

  void PollKeys(pc::Machine& m, std::vector<HostKey>& out) override {
    while (next_ < keys.size() && keys[next_].first <= m.clock.Now())
      out.push_back(keys[next_++].second);
  }
  bool FramePending(const pc::Machine& m) const override { return stage_.Pending(m); }
  void Show(const pc::Machine& m) override {
    stage_.Scan(m);
    shown.push_back(m.clock.Now());
  }
  // A key wakes the wait, as input does.
  void Wait(pc::Machine& m, pc::Nanos wake) override {
    if (next_ < keys.size()) wake = std::min(wake, std::max(keys[next_].first, m.clock.Now()));
    m.clock.SleepUntil(wake);
  }

 private:
  size_t next_ = 0;
  pc::OutputStage stage_;
};

struct Rig {
  explicit Rig(host::HostDevice* device, host::CoreSettings settings = {})
      : core(device, std::move(settings)), machine(clock, {}) {
    machine.SetHost(&core);
  }
  // Runs `body` as the program; its exit code.
  int Run(void (*body)(pc::Machine&)) { return pc::RunProgram(machine, body); }

  pc::VirtualClock clock;
  host::HostCore core;
  pc::Machine machine;
};

TEST(HostCore, DeviceKeysReachTheBufferAndCtrlBreakTheBreakHook) {
  TestDevice device;
  device.keys = {{10 * kMs, kEnter}, {20 * kMs, kCtrlBreak}};
  Rig rig(&device);
  int breaks = 0;
  rig.machine.keyboard.SetBreakHook([&] { ++breaks; });
  // Woken by the first key at its time, not at the end of the wait.
  rig.machine.WaitUntil(1000 * kMs, true);
  EXPECT_EQ(rig.clock.Now(), 10 * kMs);
  ASSERT_EQ(rig.machine.keyboard.Count(), 1);
  EXPECT_EQ(rig.machine.keyboard.Take(), kEnter.code);
  rig.machine.WaitUntil(1000 * kMs, true);
  EXPECT_EQ(rig.clock.Now(), 20 * kMs);
  EXPECT_EQ(breaks, 1);
  ASSERT_EQ(rig.machine.keyboard.Count(), 1);
  EXPECT_EQ(rig.machine.keyboard.Take(), pc::kBreakKey);
}

TEST(HostCore, ScriptedKeysComeOneAtATimeToAWaitingProgram) {
  Rig rig(nullptr);
  rig.core.AddKey(5 * kMs, kEnter);
  rig.core.AddKey(5 * kMs, HostKey{false, 0x011B});
  rig.machine.WaitUntil(100 * kMs, true);
  EXPECT_EQ(rig.clock.Now(), 5 * kMs);
  EXPECT_EQ(rig.machine.keyboard.Count(), 1);
  // The second comes at the next wait, at the same moment.
  rig.machine.WaitUntil(100 * kMs, true);
  EXPECT_EQ(rig.clock.Now(), 5 * kMs);
  EXPECT_EQ(rig.machine.keyboard.Count(), 2);
}

// With a device and without one (headless), where the clock's sleep ends the
// wait.
TEST(HostCore, AnActionAtTheEndOfAWaitComesBeforeItEnds) {
  TestDevice device;
  for (host::HostDevice* on :
       {static_cast<host::HostDevice*>(&device), static_cast<host::HostDevice*>(nullptr)}) {
    Rig rig(on);
    std::vector<pc::Nanos> ran;
    for (const pc::Nanos at : {40 * kMs, 50 * kMs, 60 * kMs}) {
      rig.core.AddAction(at, [&ran](pc::Machine& m) { ran.push_back(m.clock.Now()); });
    }
    rig.machine.WaitUntil(50 * kMs);
    EXPECT_EQ(rig.clock.Now(), 50 * kMs);
    EXPECT_EQ(ran, (std::vector<pc::Nanos>{40 * kMs, 50 * kMs}));
  }
}

TEST(HostCore, CtrlCInTheTerminalIsCtrlBreak) {
  host::CoreSettings settings;
  int interrupts = 1;
  settings.take_interrupt = [&] { return interrupts-- > 0; };
  Rig rig(nullptr, std::move(settings));
  rig.machine.WaitMilliseconds(1);
  ASSERT_EQ(rig.machine.keyboard.Count(), 1);
  EXPECT_EQ(rig.machine.keyboard.Take(), pc::kBreakKey);
  rig.machine.WaitMilliseconds(1);
  EXPECT_EQ(rig.machine.keyboard.Count(), 0);
}

TEST(HostCore, AChangedFrameIsShownAtTheNextRetraceOnce) {
  TestDevice device;
  Rig rig(&device);
  rig.machine.WaitMilliseconds(100);  // the first frame
  ASSERT_EQ(device.shown.size(), 1u);
  const pc::Nanos first = device.shown[0];
  EXPECT_EQ(first, rig.machine.vga.NextRetraceEdge(0, true));
  device.shown.clear();
  rig.machine.WaitMilliseconds(100);  // nothing changed: nothing shown
  EXPECT_TRUE(device.shown.empty());
  rig.machine.memory.Write8({0xB800, 0}, 'A');
  const pc::Nanos changed = rig.clock.Now();
  rig.machine.WaitMilliseconds(100);
  ASSERT_EQ(device.shown.size(), 1u);
  EXPECT_EQ(device.shown[0], rig.machine.vga.NextRetraceEdge(changed, true));
}

TEST(HostCore, FinishShowsTheLastFrameAndRunsWhatIsPending) {
  TestDevice device;
  Rig rig(&device);
  bool ran = false;
  rig.core.AddAction(5000 * kMs, [&](pc::Machine&) { ran = true; });
  rig.machine.memory.Write8({0xB800, 0}, 'A');
  rig.core.Finish(rig.machine);
  EXPECT_TRUE(ran);
  EXPECT_EQ(device.shown.size(), 1u);
}

void WaitsPastTheLimit(pc::Machine& m) {
  m.WaitUntil(1000 * kMs);  // ends at the limit: the run goes on
  m.WaitUntil(1001 * kMs);
  pc::Exit(7);
}

// With a device and without one (headless).
TEST(HostCore, AWaitPastTheTimeLimitEndsTheRunThere) {
  TestDevice device;
  for (host::HostDevice* on :
       {static_cast<host::HostDevice*>(&device), static_cast<host::HostDevice*>(nullptr)}) {
    host::CoreSettings settings;
    settings.time_limit = 1000 * kMs;
    Rig rig(on, std::move(settings));
    EXPECT_EQ(rig.Run(WaitsPastTheLimit), host::kExitTimeLimit);
    EXPECT_TRUE(rig.core.time_limit_reached());
    EXPECT_EQ(rig.clock.Now(), 1000 * kMs);
    EXPECT_EQ(rig.core.TimeLeft(rig.clock.Now()), 0u);
  }
}

TEST(HostCore, TimeLeft) {
  Rig unlimited(nullptr);
  EXPECT_EQ(unlimited.core.TimeLeft(5), std::nullopt);
  host::CoreSettings settings;
  settings.time_limit = 1000 * kMs;
  Rig limited(nullptr, std::move(settings));
  EXPECT_EQ(limited.core.TimeLeft(400 * kMs), 600 * kMs);
  EXPECT_EQ(limited.core.TimeLeft(2000 * kMs), 0u);
}

TEST(HostCore, TheTimeLimitsLineSaysWhetherItWasGiven) {
  host::CoreSettings s;
  s.program = "tika";
  s.time_limit = 600'000 * kMs;
  EXPECT_EQ(host::TimeLimitMessage(s),
            "tika: stopped at the default time limit of 600000 ms (--max-time sets another)");
  s.time_limit = 2500 * kMs;
  s.time_limit_given = true;
  EXPECT_EQ(host::TimeLimitMessage(s),
            "tika: stopped at the time limit of 2500 ms (--max-time=2500)");
}

host::WallTime Wall(uint16_t year, uint8_t month, uint8_t day, pc::Nanos since_midnight) {
  host::WallTime w;
  w.date = pc::DosDate{year, month, day, uint8_t(pc::DayOfWeek(year, month, day))};
  w.since_midnight = since_midnight;
  return w;
}

TEST(HostCore, TheDosClockFollowsTheWallClockAfterEveryWait) {
  for (const bool follow : {false, true}) {
    host::WallTime wall = Wall(1999, 12, 31, 12 * 3600 * 1000 * kMs);
    host::CoreSettings settings;
    settings.follow_wall_clock = follow;
    settings.wall_clock = [&] { return wall; };
    TestDevice device;
    Rig rig(&device, std::move(settings));
    rig.core.FollowWallClock(rig.machine);
    EXPECT_EQ(rig.machine.Time().hour, follow ? 12 : pc::MachineConfig{}.time.hour);
    // The host's clock is set on while the program waits.
    wall = Wall(2000, 1, 1, (8 * 3600 + 30 * 60) * 1000 * kMs);
    rig.machine.WaitMilliseconds(10);
    const pc::DosDate date = rig.machine.Date();
    const pc::DosTime time = rig.machine.Time();
    if (follow) {
      EXPECT_EQ(date.year, 2000);
      EXPECT_EQ(date.day_of_week, 6);
      EXPECT_EQ(time.hour, 8);
      EXPECT_EQ(time.minute, 30);
    } else {
      // The power-on values of the machine, run on by 10 ms.
      EXPECT_EQ(date.year, pc::MachineConfig{}.date.year);
      EXPECT_EQ(time.hour, pc::MachineConfig{}.time.hour);
      EXPECT_EQ(time.minute, pc::MachineConfig{}.time.minute);
    }
  }
}

TEST(HostCore, SettingsOfARunsOptions) {
  const host::ProgramInfo program{"probe", "", "", nullptr};
  struct Case {
    std::vector<std::string> args;
    bool virtual_clock;
    bool follow;
    std::optional<pc::Nanos> limit;
    bool given;
  };
  const Case cases[] = {
      {{}, true, false, 600'000 * kMs, false},
      {{"--max-time=5"}, true, false, 5 * kMs, true},
      {{}, false, true, std::nullopt, false},
      {{"--max-time=5"}, false, true, 5 * kMs, true},
      {{"--date=1996-01-01"}, false, false, std::nullopt, false},
      {{"--time=12:00"}, false, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const host::ParseResult parsed = host::ParseOptions(c.args);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const host::CoreSettings s = host::CoreSettingsFor(program, parsed.options, c.virtual_clock);
    const std::string what =
        (c.args.empty() ? "" : c.args[0]) + (c.virtual_clock ? " virtual" : "");
    EXPECT_EQ(s.program, "probe");
    EXPECT_EQ(s.follow_wall_clock, c.follow) << what;
    EXPECT_EQ(s.time_limit, c.limit) << what;
    EXPECT_EQ(s.time_limit_given, c.given) << what;
  }
}

}  // namespace
