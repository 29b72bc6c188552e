// SPDX-License-Identifier: GPL-2.0-or-later
// The host's entry: parses the command line, builds the machine, runs the
// program headless or in a window, and reports its exit code.
#pragma once

#include <string>

#include "platform/pc/machine.h"

namespace host {

struct ProgramInfo {
  const char* name;                // "tika", "umzug"
  const char* arguments_synopsis;  // "[JAHR]..." or ""
  const char* arguments_help;      // what the program's own arguments mean, in English
  void (*entry)(pc::Machine&);
  // The window's title for a run on `config`, worked out before the run
  // ("tika 1996"); without it the title is the name.
  std::string (*title)(const pc::MachineConfig& config) = nullptr;
};

int HostMain(int argc, char** argv, const ProgramInfo& program);

}  // namespace host
