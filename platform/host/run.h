// SPDX-License-Identifier: GPL-2.0-or-later
// A run from the command line on any host: the output files checked before
// it, the scripted keys and screenshots of its options, the program to its
// end on the host core, then the screen dump and the echo, and the exit code
// of it all. A host adds only its device (and what it does after the end);
// the headless run is the one without a device.
#pragma once

#include <functional>
#include <string>

#include "platform/host/host_core.h"
#include "platform/host/options.h"
#include "platform/host/program.h"
#include "platform/host/signals.h"
#include "platform/pc/machine.h"

namespace host {

// What a run is asked to do.
struct RunRequest {
  const ProgramInfo& program;
  const Options& options;
  const pc::MachineConfig& config;
  SignalWatch* signals = nullptr;  // Ctrl-C in the terminal; none: not watched
};

// Why an output file of the options cannot be written ("cannot write
// screenshot file 'a.png': it is a folder"), or an empty text when each can.
// Looks only: creates, changes and removes nothing.
std::string CheckOutputFiles(const Options& options);

// What a host does after the program's end, before the dump and the echo (a
// window holds its last screen, then closes). The device is not used after it.
using AfterRun = std::function<void(HostCore& core, pc::Machine& machine)>;

// Runs the request's program on `device` (none: headless) with the machine on
// `clock`, the core set up as CoreSettingsFor says. Returns the program's exit
// code, or the host's own (exit_codes.h) when an output file or the echo
// could not be written.
int RunOnDevice(const RunRequest& request, HostDevice* device, pc::Clock& clock, bool virtual_clock,
                const AfterRun& after_run = {});

// The headless host: the virtual clock, no device. The program's exit code,
// 124 when the time limit ran out.
int RunHeadless(const RunRequest& request);

}  // namespace host
