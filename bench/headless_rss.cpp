// SPDX-License-Identifier: GPL-2.0-or-later
// Peak memory of a headless run without the window host's libraries: the
// same machine, headless host and program as `tika --headless`, in a process
// that links no SDL. Set against the real binary's figure it shows what the
// SDL libraries loaded at start-up cost a headless run.
//
//   bench_headless_rss tika|umzug VIRTUAL_SECONDS
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/headless.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : "tika";
  const uint64_t seconds = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 600;
  pc::VirtualClock clock;
  host::HeadlessHost host;
  pc::Machine machine(clock, pc::MachineConfig{});
  machine.SetHost(&host);
  host.AddKey(seconds * 1000 * pc::kNanosPerMilli, 0x1C0D);
  host.SetTimeLimit((seconds + 60) * 1000 * pc::kNanosPerMilli);
  const int code = pc::RunProgram(machine, program == "umzug" ? umzug::UmzugMain : tika::TikaMain);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%d %ld\n", code, usage.ru_maxrss);
  return code;
}
