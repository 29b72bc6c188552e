// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/entry/host_main.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/entry/hosts.h"
#include "platform/host/exit_codes.h"
#include "platform/host/help.h"
#include "platform/host/machine_config.h"
#include "platform/host/options.h"
#include "platform/host/os.h"
#include "platform/host/run.h"
#include "platform/host/signals.h"
#if TU_HOST_TERMINAL
#include "platform/terminal/run_terminal.h"
#endif

namespace host {
namespace {

int Fail(const ProgramInfo& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", program.name, message.c_str(), UsageHint(program).c_str());
  return kExitBadOption;
}

// The host the options ask for: without one asked, the window, or the
// terminal where there is no display (or no window in this build) and the
// program runs in a terminal.
std::string_view WantedHost(const Options& options) {
  if (options.headless) return "headless";
  if (options.terminal) return "terminal";
#if TU_HOST_TERMINAL
  if (term::TerminalByDefault(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                              FindHost("window") != nullptr,
                              isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)))
    return "terminal";
#endif
  return "window";
}

// A host this build was made without, by the CMake option that leaves it out.
int NoSuchHost(const ProgramInfo& program, std::string_view name) {
  std::string option = "TU_";
  for (const char c : name) option += char(std::toupper(static_cast<unsigned char>(c)));
  std::fprintf(
      stderr, "%s: this build has no %.*s (built with %s=OFF); use --headless to run without one\n",
      program.name, int(name.size()), name.data(), option.c_str());
  return kExitBadOption;
}

}  // namespace

int HostMain(int argc, char** argv, const ProgramInfo& program) {
  return HostMain(argc, argv, program, LocalWallTime);
}

int HostMain(int argc, char** argv, const ProgramInfo& program, const WallClock& wall_clock) {
  const ParseResult parsed = ParseOptions(CommandLineArguments(argc, argv));
  if (!parsed.ok()) return Fail(program, parsed.error);
  Options options = parsed.options;
  if (options.help) {
    std::fputs(HelpText(program).c_str(), stdout);
    return kExitNormal;
  }
  if (options.version) {
    std::fputs(VersionText(program).c_str(), stdout);
    return kExitNormal;
  }
  if (const std::string error = CheckOutputFiles(options); !error.empty()) {
    return Fail(program, error);
  }
  const WallTime local = wall_clock();
  const std::optional<pc::MachineConfig> config = MachineConfigFor(options, local, program);
  if (!config) return Fail(program, DateOutsideDosYears(local.date.year, "host's", "--date"));

  const HostEntry* host = FindHost(WantedHost(options));
  if (!host) return NoSuchHost(program, WantedHost(options));
  // Started from the desktop with a console of its own: the window stays on
  // its last screen until a key, as nothing else would show how it ended.
  if (!options.headless && LeaveOwnConsole()) options.hold = true;
  SignalWatch signals;
  std::fflush(stdout);
  return host->run({program, options, *config, &signals});
}

}  // namespace host
