// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/entry/hosts.h"

#if TU_HOST_TERMINAL
#include "platform/terminal/run_terminal.h"
#endif
#if TU_HOST_WINDOW
#include "platform/window/run_window.h"
#endif

namespace host {
namespace {

// Fixes at compile time which hosts can be run. The headless row is unconditional, and FindHost
// hands out pointers into this static table, so they stay valid for the whole run.
constexpr HostEntry kHosts[] = {
    {"headless", RunHeadless},
#if TU_HOST_TERMINAL
    {"terminal", term::RunTerminal},
#endif
#if TU_HOST_WINDOW
    {"window", RunWindowed},
#endif
};

}  // namespace

std::span<const HostEntry> BuiltHosts() {
  return kHosts;
}

const HostEntry* FindHost(std::string_view name) {
  for (const HostEntry& h : kHosts) {
    if (h.name == name) return &h;
  }
  return nullptr;
}

}  // namespace host
