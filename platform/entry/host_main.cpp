// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/entry/host_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/help.h"
#include "platform/host/machine_config.h"
#include "platform/host/options.h"
#include "platform/host/os.h"
#include "platform/host/run.h"
#include "platform/host/signals.h"
#include "platform/host/wall_clock.h"

namespace host {
namespace {

// Tries the path for writing before anything runs; a file that was not there
// is removed again.
bool CheckWritable(const std::string& path, std::string& error) {
  const PathKind before = KindOfPath(path);
  if (before == PathKind::kFolder) {
    error = "it is a folder";
    return false;
  }
  FILE* f = OpenFile(path, "ab");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  std::fclose(f);
  if (before == PathKind::kNothing) RemoveFile(path);
  return true;
}

int Fail(const ProgramInfo& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", program.name, message.c_str(), UsageHint(program).c_str());
  return 2;
}

}  // namespace

int HostMain(int argc, char** argv, const ProgramInfo& program) {
  const ParseResult parsed = ParseOptions(CommandLineArguments(argc, argv));
  if (!parsed.ok()) return Fail(program, parsed.error);
  Options options = parsed.options;
  if (options.help) {
    std::fputs(HelpText(program).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(VersionText(program).c_str(), stdout);
    return 0;
  }

  std::string error;
  for (const ScriptedScreenshot& s : options.screenshots) {
    if (!CheckWritable(s.path, error)) {
      return Fail(program, "cannot write screenshot file " + Quoted(s.path) + ": " + error);
    }
  }
  if (options.dump_screen && !CheckWritable(*options.dump_screen, error)) {
    return Fail(program,
                "cannot write screen dump file " + Quoted(*options.dump_screen) + ": " + error);
  }

  const WallTime local = LocalWallTime();
  const std::optional<pc::MachineConfig> config = MachineConfigFor(options, local);
  if (!config) {
    return Fail(program, "the host's date (year " + std::to_string(local.date.year) +
                             ") is outside the DOS range 1980..2099; give one with --date");
  }

  // Started from the desktop with a console of its own: the window stays on
  // its last screen until a key, as nothing else would show how it ended.
  if (!options.headless && LeaveOwnConsole()) options.hold = true;
  SignalWatch signals;
  std::fflush(stdout);
  return options.headless ? RunHeadless(program, options, *config, &signals)
                          : RunWindowed(program, options, *config, &signals);
}

}  // namespace host
