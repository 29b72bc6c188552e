// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: runs on the virtual clock, delivers scripted keys and
// takes screenshots at their times, and stops runs that exceed a time limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/host/exit_codes.h"
#include "platform/host/script_queue.h"
#include "platform/pc/machine.h"

namespace host {

class HeadlessHost : public pc::Host {
 public:
  // Events happen when emulated time reaches `at`, in the order of their
  // times (equal times: in the order they were added).
  void AddKey(pc::Nanos at, pc::KeyCode code);
  void AddCtrlBreak(pc::Nanos at);
  // Called with the machine when time reaches `at` (screenshots, probes).
  void AddAction(pc::Nanos at, std::function<void(pc::Machine&)> action);
  // A run still going at `at` ends with exit code 124.
  void SetTimeLimit(pc::Nanos at) { time_limit_ = at; }
  // Whether the time limit ended the run.
  bool time_limit_reached() const { return time_limit_reached_; }
  // Called at the start of every Idle, before time passes: tests use it to
  // watch the machine at each wait.
  void SetProbe(std::function<void(pc::Machine&, pc::Nanos until)> probe) {
    probe_ = std::move(probe);
  }

  void Idle(pc::Machine& machine, pc::Nanos until, bool wake_on_key) override;

  // Runs the actions still pending (the program ended before their time).
  void Finish(pc::Machine& machine);

 private:
  ScriptQueue script_;
  pc::Nanos time_limit_ = ~pc::Nanos{0};
  bool time_limit_reached_ = false;
  std::function<void(pc::Machine&, pc::Nanos)> probe_;
};

}  // namespace host
