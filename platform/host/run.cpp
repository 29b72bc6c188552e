// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/run.h"

#include <cstdio>

#include "platform/host/dump.h"
#include "platform/host/echo.h"
#include "platform/host/output_file.h"
#include "platform/host/png.h"

namespace host {
namespace {

// The run's output files as they went: a failure is reported when it
// happens, and gives exit code 2 once the program has ended.
struct OutputFiles {
  bool failed = false;

  void Report(const ProgramInfo& program, const char* what, const std::string& path,
              const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", program.name, CannotWrite(what, path, error).c_str());
    failed = true;
  }
};

// After the run: the screen dump (when asked for) and the echo to stdout.
int FinishRun(const RunRequest& r, const HostCore& core, const pc::Machine& machine,
              OutputFiles& files, int code) {
  // A failed dump does not stop the echo. For the exit code, a failed output file, screenshots
  // included, outranks a failed echo, and both outrank the program's own code.
  std::string error;
  if (r.options.dump_screen && !WriteScreenDump(machine, *r.options.dump_screen, error,
                                                core.TimeLeft(machine.clock.Now()))) {
    files.Report(r.program, "screen dump", *r.options.dump_screen, error);
  }
  const bool echoed = EchoScreen(machine, error);
  if (!echoed) {
    std::fprintf(stderr, "%s: cannot write the text screen to standard output: %s\n",
                 r.program.name, error.c_str());
  }
  if (files.failed) return kExitBadOption;
  return echoed ? code : kExitOutputError;
}

}  // namespace

// Stops at the first file that cannot be written, screenshots before the screen dump.
std::string CheckOutputFiles(const Options& options) {
  for (const ScriptedScreenshot& s : options.screenshots) {
    if (const std::string error = CheckOutputFile(s.path); !error.empty()) {
      return CannotWrite("screenshot file", s.path, error);
    }
  }
  if (options.dump_screen) {
    if (const std::string error = CheckOutputFile(*options.dump_screen); !error.empty()) {
      return CannotWrite("screen dump file", *options.dump_screen, error);
    }
  }
  return "";
}

// Everything scripted is queued before the program starts. The actions refer to the request, the
// core and the file record by reference, so these must live until the run is over.
int RunOnDevice(const RunRequest& r, HostDevice* device, pc::Clock& clock, bool virtual_clock,
                const AfterRun& after_run) {
  CoreSettings settings = CoreSettingsFor(r.program, r.options, virtual_clock);
  // The lambda copies the pointer, so the signal watch must outlast the core. Without one, the
  // setting stays as CoreSettingsFor left it.
  if (r.signals)
    settings.take_interrupt = [signals = r.signals] { return signals->TakeInterrupt(); };
  HostCore core(device, std::move(settings));
  OutputFiles files;
  // Screenshots first: at equal times they show the screen before the key.
  for (const ScriptedScreenshot& s : r.options.screenshots) {
    core.AddAction(MsToNanos(s.ms), [&r, &core, &files, path = s.path](pc::Machine& m) {
      std::string error;
      if (!SaveScreenshot(m, path, error, core.TimeLeft(m.clock.Now()))) {
        // A failed screenshot is only noted, and the program runs on.
        files.Report(r.program, "screenshot", path, error);
      }
    });
  }
  for (const ScriptedKey& k : r.options.keys) core.AddKey(MsToNanos(k.ms), k.key);
  pc::Machine machine(clock, r.config);
  const int code = RunProgramOn(core, machine, r.program);
  // Called while core and machine still exist and before the dump and echo; an empty function is
  // skipped.
  if (after_run) after_run(core, machine);
  return FinishRun(r, core, machine, files, code);
}

int RunHeadless(const RunRequest& r) {
  // The clock is local to this call, so each headless run starts with a new one.
  pc::VirtualClock clock;
  return RunOnDevice(r, nullptr, clock, /*virtual_clock=*/true);
}

}  // namespace host
