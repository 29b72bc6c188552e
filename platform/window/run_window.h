// SPDX-License-Identifier: GPL-2.0-or-later
// A run in the window: its settings from the command line, and the run on the
// host core with the window as its device.
#pragma once

#include "platform/host/run.h"
#include "platform/window/window.h"

namespace host {

// The window of a run: named, titled and sized as the options say, drawn as
// --renderer (else TU_RENDERER) asks.
WindowSettings WindowSettingsFor(const ProgramInfo& program, const Options& options,
                                 const pc::MachineConfig& config);

// The program's exit code, or 2 (with a line on stderr) when no window opens.
int RunWindowed(const RunRequest& request);

}  // namespace host
