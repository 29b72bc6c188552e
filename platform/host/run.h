// SPDX-License-Identifier: GPL-2.0-or-later
// The two ways of running a program: headless on the virtual clock, or in a
// window on the real clock. Both end with the screen dump and the echo.
#pragma once

#include <string>

#include "platform/host/exit_codes.h"
#include "platform/host/options.h"
#include "platform/host/program.h"
#include "platform/host/signals.h"
#include "platform/pc/machine.h"

namespace host {

// A time of the command line (milliseconds) on the machine's clock.
inline constexpr pc::Nanos MsToNanos(uint64_t ms) {
  return ms * pc::kNanosPerMilli;
}

// The program's exit code (124 when --max-time ran out).
int RunHeadless(const ProgramInfo& program, const Options& options, const pc::MachineConfig& config,
                SignalWatch* signals);
// The program's exit code, or 2 (with a line on stderr) when no window opens,
// also in a build without the window (TU_WINDOW=OFF).
int RunWindowed(const ProgramInfo& program, const Options& options, const pc::MachineConfig& config,
                SignalWatch* signals);

// After the run: the screen dump (when asked for) and the echo to stdout.
// Returns the program's exit code `code`, or kExitOutputError (with a line on
// stderr) when the echo could not be written.
int FinishRun(const ProgramInfo& program, const Options& options, const pc::Machine& machine,
              int code);

}  // namespace host
