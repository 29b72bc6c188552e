// SPDX-License-Identifier: GPL-2.0-or-later
// The host's entry: parses the command line, builds the machine, runs the
// program headless or in a window, and reports its exit code.
#pragma once

#include "platform/host/program.h"

namespace host {

int HostMain(int argc, char** argv, const ProgramInfo& program);

}  // namespace host
