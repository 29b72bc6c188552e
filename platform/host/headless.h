// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: the host core without a device. It runs on the virtual
// clock, delivers scripted keys and takes screenshots at their times, and
// stops runs that exceed a time limit.
#pragma once

#include "platform/host/host_core.h"

namespace host {

class HeadlessHost : public HostCore {
 public:
  // No time limit until SetTimeLimit gives one.
  HeadlessHost() : HostCore(nullptr, {}) {}

  using HostCore::AddKey;
  void AddKey(pc::Nanos at, pc::KeyCode code) { HostCore::AddKey(at, HostKey{false, code}); }
  void AddCtrlBreak(pc::Nanos at) { HostCore::AddKey(at, HostKey{true, 0}); }
};

}  // namespace host
