// SPDX-License-Identifier: GPL-2.0-or-later
// A run in the window: its settings from the command line.
#pragma once

#include <string>

#include "platform/host/run.h"
#include "platform/window/window.h"

namespace host {

// The window's title: the program's own for `config`, else its name.
std::string WindowTitle(const ProgramInfo& program, const pc::MachineConfig& config);
// The window of a run: named, sized and with the DOS clock on the wall clock
// unless --date or --time set it.
WindowSettings WindowSettingsFor(const ProgramInfo& program, const Options& options,
                                 const pc::MachineConfig& config);

}  // namespace host
