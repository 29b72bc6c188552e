// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/headless.h"

namespace host {

void HeadlessHost::AddKey(pc::Nanos at, pc::KeyCode code) {
  // The code is captured by value because the action runs long after this call has returned.
  script_.Add(at, [code](pc::Machine& m) { m.keyboard.Press(code); });
}

void HeadlessHost::AddCtrlBreak(pc::Nanos at) {
  script_.Add(at, [](pc::Machine& m) { m.keyboard.CtrlBreak(); });
}

void HeadlessHost::AddAction(pc::Nanos at, std::function<void(pc::Machine&)> action) {
  script_.Add(at, std::move(action));
}

void HeadlessHost::Idle(pc::Machine& machine, pc::Nanos until, bool wake_on_key) {
  if (probe_) probe_(machine, until);
  const uint64_t presses = machine.keyboard.presses();
  // Events after the time limit stay for Finish: the run ends before them.
  while (!script_.empty() && script_.next() <= until && script_.next() <= time_limit_) {
    const pc::Nanos at = script_.next();
    const auto action = script_.TakeDue(at);
    // The clock is moved to the event's time before the action runs, so that the action sees the
    // machine at that moment.
    machine.clock.SleepUntil(at);
    (*action)(machine);
    // The wait ends early at the key's time; later events stay in the script for the next call.
    if (wake_on_key && machine.keyboard.presses() != presses) return;
  }
  // A wait ending exactly at the limit is still allowed. With a limit of 1000 ms, a wait until
  // 1500 ms stops at 1000 ms, and the flag is set before the exit.
  if (until > time_limit_) {
    machine.clock.SleepUntil(time_limit_);
    time_limit_reached_ = true;
    pc::Exit(kExitTimeLimit);
  }
  machine.clock.SleepUntil(until);
}

void HeadlessHost::Finish(pc::Machine& machine) {
  script_.RunRest(machine);
}

}  // namespace host
