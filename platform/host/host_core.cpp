// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/host_core.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

// How often a held screen is looked at when nothing else is due.
constexpr pc::Nanos kHoldWake = 500 * pc::kNanosPerMilli;

}  // namespace

void DeliverKey(pc::Machine& m, const HostKey& key) {
  if (key.ctrl_break) {
    m.keyboard.CtrlBreak();
  } else {
    m.keyboard.Press(key.code);
  }
}

CoreSettings CoreSettingsFor(const ProgramInfo& program, const Options& options,
                             bool virtual_clock) {
  CoreSettings settings;
  settings.program = program.name;
  settings.follow_wall_clock = !virtual_clock && !options.date && !options.time;
  settings.time_limit_given = options.max_time_given;
  if (virtual_clock || options.max_time_given) settings.time_limit = MsToNanos(options.max_time_ms);
  return settings;
}

HostCore::HostCore(HostDevice* device, CoreSettings settings)
    : device_(device), settings_(std::move(settings)) {}

void HostCore::AddKey(pc::Nanos at, HostKey key) {
  script_.Add(at, [key](pc::Machine& m) { DeliverKey(m, key); });
}

void HostCore::AddAction(pc::Nanos at, std::function<void(pc::Machine&)> action) {
  script_.Add(at, std::move(action));
}

void HostCore::FollowWallClock(pc::Machine& m) {
  if (!settings_.follow_wall_clock) return;
  // Outside the DOS years the DOS clock runs on from where it is.
  pc::DosClockStart start = m.dos_clock();
  if (RebaseDosClock(start, m.clock.Now(),
                     settings_.wall_clock ? settings_.wall_clock() : LocalWallTime())) {
    m.SetDosClock(start);
  }
}

std::optional<pc::Nanos> HostCore::TimeLeft(pc::Nanos now) const {
  if (!settings_.time_limit) return std::nullopt;
  return *settings_.time_limit > now ? *settings_.time_limit - now : 0;
}

// The device's keys and Ctrl-C in the terminal.
void HostCore::TakeInput(pc::Machine& m) {
  if (device_) {
    keys_.clear();
    device_->PollKeys(m, keys_);
    for (const HostKey& key : keys_) DeliverKey(m, key);
  }
  if (settings_.take_interrupt && settings_.take_interrupt()) DeliverKey(m, HostKey{true, 0});
}

// A frame goes out at the retrace after something changed, as a monitor
// shows it; until then `wake` is brought forward to that retrace.
void HostCore::ShowWhenDue(const pc::Machine& m, pc::Nanos now, pc::Nanos& wake) {
  if (pacer_.Due(m.vga, device_->FramePending(m), now, wake)) device_->Show(m);
}

void HostCore::Idle(pc::Machine& m, pc::Nanos until, bool wake_on_key) {
  if (probe_) probe_(m, until);
  const uint64_t presses = m.keyboard.presses();
  const auto woken = [&] { return wake_on_key && m.keyboard.presses() != presses; };
  const std::optional<pc::Nanos> limit = settings_.time_limit;
  for (;;) {
    if (device_ || settings_.take_interrupt) TakeInput(m);
    const pc::Nanos now = m.clock.Now();
    // One at a time: a key wakes the program before what follows it.
    while (script_.Due(now) && !woken()) (*script_.TakeDue(now))(m);
    if (woken()) break;
    // A wait that would carry the run past its limit ends it there.
    if (limit && until > *limit && now >= *limit) {
      time_limit_reached_ = true;
      pc::Exit(kExitTimeLimit);
    }
    pc::Nanos wake = until;
    if (device_) ShowWhenDue(m, now, wake);
    if (now >= until) break;
    if (!script_.empty()) wake = std::min(wake, script_.next());
    if (limit) wake = std::min(wake, *limit);
    if (device_) {
      device_->Wait(m, wake);
    } else {
      // The clock's own sleep ends at `wake` exactly: at the end of the wait
      // nothing is left to do unless an action is due then.
      m.clock.SleepUntil(wake);
      if (wake == until && !script_.Due(until)) break;
    }
  }
  // The program reads the DOS time after the wait: it shows the wall clock as
  // it is now.
  if (settings_.follow_wall_clock) FollowWallClock(m);
}

void HostCore::Finish(pc::Machine& m) {
  script_.RunRest(m);
  if (device_ && device_->FramePending(m)) device_->Show(m);
}

void HostCore::Hold(pc::Machine& m, const std::function<bool()>& released) {
  if (!device_) return;
  while (!released()) {
    if (settings_.take_interrupt && settings_.take_interrupt()) return;
    const pc::Nanos now = m.clock.Now();
    pc::Nanos wake = now + kHoldWake;
    ShowWhenDue(m, now, wake);
    device_->Wait(m, wake);
    keys_.clear();
    device_->PollKeys(m, keys_);
  }
}

std::string RunTitle(const ProgramInfo& program, const pc::MachineConfig& config) {
  return program.title ? program.title(config) : program.name;
}

std::string TimeLimitMessage(const CoreSettings& s) {
  const std::string ms = std::to_string(s.time_limit.value_or(0) / pc::kNanosPerMilli);
  if (s.time_limit_given) {
    return s.program + ": stopped at the time limit of " + ms + " ms (--max-time=" + ms + ")";
  }
  return s.program + ": stopped at the default time limit of " + ms +
         " ms (--max-time sets another)";
}

int RunProgramOn(HostCore& core, pc::Machine& machine, const ProgramInfo& program) {
  machine.SetHost(&core);
  core.FollowWallClock(machine);
  const int code = pc::RunProgram(machine, program.entry);
  core.Finish(machine);
  if (core.time_limit_reached()) {
    // fputs, not fprintf: the browser build then links no printf.
    std::fputs((TimeLimitMessage(core.settings()) + '\n').c_str(), stderr);
  }
  return code;
}

}  // namespace host
