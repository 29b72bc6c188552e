// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/dump.h"
#include "platform/host/echo.h"
#include "platform/host/png.h"

namespace host {
namespace {

// Tries the path for writing before anything runs; a file that was not there
// is removed again.
bool CheckWritable(const std::string& path, std::string& error) {
  struct stat st;
  const bool existed = stat(path.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    error = "it is a folder";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  std::fclose(f);
  if (!existed) std::remove(path.c_str());
  return true;
}

void Report(const ProgramInfo& program, const char* what, const std::string& path,
            const std::string& error) {
  std::fprintf(stderr, "%s: cannot write %s %s: %s\n", program.name, what, Quoted(path).c_str(),
               error.c_str());
}

// After the run: the screen dump (when asked for) and the echo to stdout.
int FinishRun(const RunRequest& r, const pc::Machine& machine, int code) {
  std::string error;
  if (r.options.dump_screen && !WriteScreenDump(machine, *r.options.dump_screen, error)) {
    Report(r.program, "screen dump", *r.options.dump_screen, error);
  }
  if (!EchoScreen(machine, error)) {
    std::fprintf(stderr, "%s: cannot write the text screen to standard output: %s\n",
                 r.program.name, error.c_str());
    return kExitOutputError;
  }
  return code;
}

}  // namespace

std::string CheckOutputFiles(const Options& options) {
  std::string error;
  for (const ScriptedScreenshot& s : options.screenshots) {
    if (!CheckWritable(s.path, error)) {
      return "cannot write screenshot file " + Quoted(s.path) + ": " + error;
    }
  }
  if (options.dump_screen && !CheckWritable(*options.dump_screen, error)) {
    return "cannot write screen dump file " + Quoted(*options.dump_screen) + ": " + error;
  }
  return "";
}

int RunOnDevice(const RunRequest& r, HostDevice* device, pc::Clock& clock, bool virtual_clock,
                const AfterRun& after_run) {
  CoreSettings settings = CoreSettingsFor(r.program, r.options, virtual_clock);
  if (r.signals)
    settings.take_interrupt = [signals = r.signals] { return signals->TakeInterrupt(); };
  HostCore core(device, std::move(settings));
  // Screenshots first: at equal times they show the screen before the key.
  for (const ScriptedScreenshot& s : r.options.screenshots) {
    core.AddAction(MsToNanos(s.ms), [&r, path = s.path](pc::Machine& m) {
      std::string error;
      if (!SaveScreenshot(m, path, error)) Report(r.program, "screenshot", path, error);
    });
  }
  for (const ScriptedKey& k : r.options.keys) core.AddKey(MsToNanos(k.ms), k.key);
  pc::Machine machine(clock, r.config);
  const int code = RunProgramOn(core, machine, r.program);
  if (after_run) after_run(core, machine);
  return FinishRun(r, machine, code);
}

int RunHeadless(const RunRequest& r) {
  pc::VirtualClock clock;
  return RunOnDevice(r, nullptr, clock, /*virtual_clock=*/true);
}

}  // namespace host
