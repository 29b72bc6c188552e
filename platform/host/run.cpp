// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/run.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/dump.h"
#include "platform/host/echo.h"
#include "platform/host/headless.h"
#include "platform/host/png.h"

namespace host {
namespace {

// The headless host of a command-line run: Ctrl-C in the terminal is
// Ctrl-Break for the program.
class TerminalHeadlessHost final : public HeadlessHost {
 public:
  explicit TerminalHeadlessHost(SignalWatch* signals) : signals_(signals) {}
  void Idle(pc::Machine& machine, pc::Nanos until, bool wake_on_key) override {
    if (signals_ && signals_->TakeInterrupt()) machine.keyboard.CtrlBreak();
    HeadlessHost::Idle(machine, until, wake_on_key);
  }

 private:
  SignalWatch* signals_;
};

void ReportScreenshot(const ProgramInfo& program, const pc::Machine& m, const std::string& path) {
  std::string error;
  if (!SaveScreenshot(m, path, error)) {
    std::fprintf(stderr, "%s: cannot write screenshot %s: %s\n", program.name, Quoted(path).c_str(),
                 error.c_str());
  }
}

}  // namespace

int FinishRun(const ProgramInfo& program, const Options& options, const pc::Machine& machine,
              int code) {
  if (options.dump_screen) {
    std::string error;
    if (!WriteScreenDump(machine, *options.dump_screen, error)) {
      std::fprintf(stderr, "%s: cannot write screen dump %s: %s\n", program.name,
                   Quoted(*options.dump_screen).c_str(), error.c_str());
    }
  }
  std::string error;
  if (!EchoScreen(machine, error)) {
    std::fprintf(stderr, "%s: cannot write the text screen to standard output: %s\n", program.name,
                 error.c_str());
    return kExitOutputError;
  }
  return code;
}

int RunHeadless(const ProgramInfo& program, const Options& options, const pc::MachineConfig& config,
                SignalWatch* signals) {
  pc::VirtualClock clock;
  pc::Machine machine(clock, config);
  TerminalHeadlessHost host(signals);
  // Screenshots first: at equal times they show the screen before the key.
  for (const ScriptedScreenshot& s : options.screenshots) {
    const std::string path = s.path;
    host.AddAction(MsToNanos(s.ms),
                   [&program, path](pc::Machine& m) { ReportScreenshot(program, m, path); });
  }
  for (const ScriptedKey& k : options.keys) {
    if (k.key.ctrl_break) {
      host.AddCtrlBreak(MsToNanos(k.ms));
    } else {
      host.AddKey(MsToNanos(k.ms), k.key.code);
    }
  }
  host.SetTimeLimit(MsToNanos(options.max_time_ms));
  machine.SetHost(&host);
  const int code = pc::RunProgram(machine, program.entry);
  host.Finish(machine);
  if (host.time_limit_reached()) {
    std::fprintf(stderr, "%s: stopped at the time limit of %llu ms (--max-time)\n", program.name,
                 static_cast<unsigned long long>(options.max_time_ms));
  }
  return FinishRun(program, options, machine, code);
}

}  // namespace host
