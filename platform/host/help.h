// SPDX-License-Identifier: GPL-2.0-or-later
// The texts of --help, --version and the usage hint.
#pragma once

#include <string>

#include "platform/host/program.h"

namespace host {

std::string HelpText(const ProgramInfo& program);
std::string VersionText(const ProgramInfo& program);  // "tika <project version>\n"
std::string UsageHint(const ProgramInfo& program);    // "Try 'tika --help'.\n"

}  // namespace host
