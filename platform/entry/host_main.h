// SPDX-License-Identifier: GPL-2.0-or-later
// The programs' entry: parses the command line, builds the machine, picks the
// host that the options ask for among those this build has, and reports the
// exit code.
#pragma once

#include "platform/host/program.h"

namespace host {

int HostMain(int argc, char** argv, const ProgramInfo& program);

}  // namespace host
