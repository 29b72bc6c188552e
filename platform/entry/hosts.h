// SPDX-License-Identifier: GPL-2.0-or-later
// The hosts this build has, for the entry to pick from: a build without a
// host (TU_WINDOW=OFF) has no entry for it.
#pragma once

#include <span>
#include <string_view>

#include "platform/host/run.h"

namespace host {

struct HostEntry {
  std::string_view name;  // "headless", "terminal", "window"
  int (*run)(const RunRequest& request);
};

std::span<const HostEntry> BuiltHosts();

// The host of that name, or nothing when this build has none.
const HostEntry* FindHost(std::string_view name);

}  // namespace host
