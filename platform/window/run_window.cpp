// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/run_window.h"

#include <cstdio>
#include <cstdlib>

namespace host {

WindowSettings WindowSettingsFor(const ProgramInfo& program, const Options& options,
                                 const pc::MachineConfig& config) {
  WindowSettings settings;
  settings.program = program.name;
  settings.title = RunTitle(program, config);
  settings.scale = options.scale;
  settings.fullscreen = options.fullscreen;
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

int RunWindowed(const RunRequest& r) {
  std::string error;
  std::unique_ptr<WindowHost> window =
      WindowHost::Open(WindowSettingsFor(r.program, r.options, r.config), error);
  if (!window) {
    std::fprintf(stderr, "%s: cannot open a window (%s); use --headless to run without one\n",
                 r.program.name, error.c_str());
    return kExitBadOption;
  }
  // The clock starts once the window is there: time 0 is the program's start.
  pc::RealClock clock;
  const AfterRun hold_then_close = [&](HostCore& core, pc::Machine& machine) {
    if (r.options.hold && !core.time_limit_reached()) window->Hold(core, machine);
    // The window goes before the echo: the terminal shows the last screen.
    window.reset();
  };
  return RunOnDevice(r, window.get(), clock, /*virtual_clock=*/false, hold_then_close);
}

}  // namespace host
