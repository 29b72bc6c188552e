// SPDX-License-Identifier: GPL-2.0-or-later
// RunWindowed of a build without the window (TU_WINDOW=OFF): such a build
// runs headless only and needs neither SDL2 nor its headers.
#include <cstdio>

#include "platform/host/exit_codes.h"
#include "platform/host/run.h"

namespace host {

int RunWindowed(const ProgramInfo& program, const Options&, const pc::MachineConfig&,
                SignalWatch*) {
  std::fprintf(stderr,
               "%s: this build has no window (built with TU_WINDOW=OFF); use --headless to run "
               "without one\n",
               program.name);
  return kExitBadOption;
}

}  // namespace host
