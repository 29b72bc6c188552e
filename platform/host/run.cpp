// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/run.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/dump.h"
#include "platform/host/echo.h"
#include "platform/host/headless.h"
#include "platform/host/png.h"
#include "platform/host/window.h"

namespace host {
namespace {

pc::Nanos Ms(uint64_t ms) {
  return ms * pc::kNanosPerMilli;
}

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
    host.AddAction(Ms(s.ms),
                   [&program, path](pc::Machine& m) { ReportScreenshot(program, m, path); });
  }
  for (const ScriptedKey& k : options.keys) {
    if (k.key.ctrl_break) {
      host.AddCtrlBreak(Ms(k.ms));
    } else {
      host.AddKey(Ms(k.ms), k.key.code);
    }
  }
  host.SetTimeLimit(Ms(options.max_time_ms));
  machine.SetHost(&host);
  const int code = pc::RunProgram(machine, program.entry);
  host.Finish(machine);
  if (host.time_limit_reached()) {
    std::fprintf(stderr, "%s: stopped at the time limit of %llu ms (--max-time)\n", program.name,
                 static_cast<unsigned long long>(options.max_time_ms));
  }
  return FinishRun(program, options, machine, code);
}

std::string WindowTitle(const ProgramInfo& program, const pc::MachineConfig& config) {
  return program.title ? program.title(config) : program.name;
}

WindowSettings WindowSettingsFor(const ProgramInfo& program, const Options& options,
                                 const pc::MachineConfig& config) {
  WindowSettings settings;
  settings.program = program.name;
  settings.title = WindowTitle(program, config);
  settings.scale = options.scale;
  settings.fullscreen = options.fullscreen;
  settings.follow_wall_clock = !options.date && !options.time;
  if (options.max_time_given) settings.time_limit = Ms(options.max_time_ms);
  // --renderer, else TU_RENDERER, else the host's choice.
  const char* env = std::getenv("TU_RENDERER");
  const std::string renderer = !options.renderer.empty() ? options.renderer : env ? env : "";
  if (!renderer.empty()) {
    if (const auto choice = ParseRenderer(renderer)) {
      settings.renderer = *choice;
    } else {
      std::fprintf(stderr, "%s: TU_RENDERER=%s is none of auto, gpu, cpu; taking auto\n",
                   program.name, Quoted(renderer).c_str());
    }
  }
  return settings;
}

int RunWindowed(const ProgramInfo& program, const Options& options, const pc::MachineConfig& config,
                SignalWatch* signals) {
  const WindowSettings settings = WindowSettingsFor(program, options, config);
  std::string error;
  std::unique_ptr<WindowHost> host = WindowHost::Open(settings, signals, error);
  if (!host) {
    std::fprintf(stderr, "%s: cannot open a window (%s); use --headless to run without one\n",
                 program.name, error.c_str());
    return 2;
  }
  for (const ScriptedScreenshot& s : options.screenshots) host->AddScreenshot(Ms(s.ms), s.path);
  for (const ScriptedKey& k : options.keys) host->AddKey(Ms(k.ms), k.key);
  // The clock starts once the window is there: time 0 is the program's start.
  pc::RealClock clock;
  pc::Machine machine(clock, config);
  machine.SetHost(host.get());
  host->FollowWallClock(machine);
  const int code = pc::RunProgram(machine, program.entry);
  host->Finish(machine);
  if (settings.time_limit && code == kExitTimeLimit) {
    std::fprintf(stderr, "%s: stopped by --max-time=%llu: still running after %llu ms\n",
                 program.name, static_cast<unsigned long long>(options.max_time_ms),
                 static_cast<unsigned long long>(options.max_time_ms));
  } else if (options.hold) {
    host->Hold(machine);
  }
  host.reset();
  return FinishRun(program, options, machine, code);
}

}  // namespace host
