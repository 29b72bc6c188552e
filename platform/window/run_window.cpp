// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/run_window.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/headless.h"

namespace host {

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
  if (options.max_time_given) settings.time_limit = MsToNanos(options.max_time_ms);
  // --renderer, else TU_RENDERER, else the host's choice.
  const char* env = std::getenv("TU_RENDERER");
  const std::string renderer = !options.renderer.empty() ? options.renderer : env ? env : "";
  if (!renderer.empty()) {
    if (const auto choice = ParseRenderer(renderer)) {
      settings.renderer = *choice;
    } else {
      std::fprintf(stderr, "%s: TU_RENDERER=%s is none of %s; taking auto\n", program.name,
                   Quoted(renderer).c_str(), RendererNames().c_str());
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
    return kExitBadOption;
  }
  for (const ScriptedScreenshot& s : options.screenshots)
    host->AddScreenshot(MsToNanos(s.ms), s.path);
  for (const ScriptedKey& k : options.keys) host->AddKey(MsToNanos(k.ms), k.key);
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
