// SPDX-License-Identifier: GPL-2.0-or-later
// What a host does at set times of the machine's clock: scripted keys and
// screenshots, in the headless run and in the window alike.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/pc/machine.h"

namespace host {

class ScriptQueue {
 public:
  using Action = std::function<void(pc::Machine&)>;

  // Actions come due in the order of their times; at equal times in the
  // order they were added.
  void Add(pc::Nanos at, Action action);
  bool empty() const { return events_.empty(); }
  // The time of the next action; only when there is one.
  pc::Nanos next() const { return events_.front().at; }
  // Whether an action's time is `now` or earlier.
  bool Due(pc::Nanos now) const { return !events_.empty() && events_.front().at <= now; }
  // The next action when its time is `now` or earlier, taken off the queue.
  std::optional<Action> TakeDue(pc::Nanos now);
  // Runs every action still waiting (the program ended before their time).
  void RunRest(pc::Machine& machine);

 private:
  struct Event {
    pc::Nanos at;
    uint64_t order;
    Action run;
  };
  std::vector<Event> events_;  // sorted by (at, order)
  uint64_t next_order_ = 0;
};

}  // namespace host
