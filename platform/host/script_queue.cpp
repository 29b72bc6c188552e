// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/script_queue.h"

#include <algorithm>

namespace host {

void ScriptQueue::Add(pc::Nanos at, Action action) {
  // The running number breaks ties between equal times, so two actions for the same moment keep
  // the order in which they were added.
  Event e{at, next_order_++, std::move(action)};
  const auto pos =
      std::upper_bound(events_.begin(), events_.end(), e, [](const Event& a, const Event& b) {
        return a.at < b.at || (a.at == b.at && a.order < b.order);
      });
  events_.insert(pos, std::move(e));
}

std::optional<ScriptQueue::Action> ScriptQueue::TakeDue(pc::Nanos now) {
  if (events_.empty() || events_.front().at > now) return std::nullopt;
  // Taken off before the caller runs it, so an action may itself add to the queue.
  Action a = std::move(events_.front().run);
  events_.erase(events_.begin());
  return a;
}

void ScriptQueue::RunRest(pc::Machine& machine) {
  while (!events_.empty()) {
    // Passing the front's own time makes it due at once, whatever the clock says.
    if (auto a = TakeDue(events_.front().at)) (*a)(machine);
  }
}

}  // namespace host
