// SPDX-License-Identifier: GPL-2.0-or-later
// What a host knows of the program it runs: its name, its command line's
// help, its entry, the window's title and whether it reads the date.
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
  // Whether the program reads the DOS date. One that does not runs also where
  // the host's date is outside the DOS years, on the nearest DOS date.
  bool reads_date = true;
};

}  // namespace host
