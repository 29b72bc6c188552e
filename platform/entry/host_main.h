// SPDX-License-Identifier: GPL-2.0-or-later
// The programs' entry: parses the command line, builds the machine, picks the
// host that the options ask for among those this build has, and reports the
// exit code.
#pragma once

#include "platform/host/program.h"
#include "platform/host/wall_clock.h"

namespace host {

int HostMain(int argc, char** argv, const ProgramInfo& program);
// The same with the host's date and time at the start read from `wall_clock`.
int HostMain(int argc, char** argv, const ProgramInfo& program, const WallClock& wall_clock);

}  // namespace host
