// The host's entry: parses the command line, builds the machine, runs the
// program headless or in a window, and reports its exit code.
#pragma once

#include "platform/pc/machine.h"

namespace host {

struct ProgramInfo {
  const char* name;                  // "tika", "umzug"
  const char* arguments_synopsis;    // "[JAHR]..." or ""
  const char* arguments_help;        // what the program's own arguments mean, in English
  void (*entry)(pc::Machine&);
};

int HostMain(int argc, char** argv, const ProgramInfo& program);

}  // namespace host
