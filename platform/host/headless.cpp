#include "platform/host/headless.h"

#include <algorithm>

namespace host {

void HeadlessHost::Add(pc::Nanos at, std::function<void(pc::Machine&)> run) {
  Event e{at, next_order_++, std::move(run)};
  auto pos =
      std::upper_bound(events_.begin(), events_.end(), e, [](const Event& a, const Event& b) {
        return a.at < b.at || (a.at == b.at && a.order < b.order);
      });
  events_.insert(pos, std::move(e));
}

void HeadlessHost::AddKey(pc::Nanos at, pc::KeyCode code) {
  Add(at, [code](pc::Machine& m) { m.keyboard.Press(code); });
}

void HeadlessHost::AddCtrlBreak(pc::Nanos at) {
  Add(at, [](pc::Machine& m) { m.keyboard.CtrlBreak(); });
}

void HeadlessHost::AddAction(pc::Nanos at, std::function<void(pc::Machine&)> action) {
  Add(at, std::move(action));
}

void HeadlessHost::Idle(pc::Machine& machine, pc::Nanos until, bool wake_on_key) {
  if (probe_) probe_(machine, until);
  const uint64_t presses = machine.keyboard.presses();
  // Events after the time limit stay for Finish: the run ends before them.
  while (!events_.empty() && events_.front().at <= until && events_.front().at <= time_limit_) {
    Event e = std::move(events_.front());
    events_.erase(events_.begin());
    machine.clock.SleepUntil(e.at);
    e.run(machine);
    if (wake_on_key && machine.keyboard.presses() != presses) return;
  }
  if (until > time_limit_) {
    machine.clock.SleepUntil(time_limit_);
    time_limit_reached_ = true;
    pc::Exit(kExitTimeLimit);
  }
  machine.clock.SleepUntil(until);
}

void HeadlessHost::Finish(pc::Machine& machine) {
  while (!events_.empty()) {
    Event e = std::move(events_.front());
    events_.erase(events_.begin());
    e.run(machine);
  }
}

}  // namespace host
