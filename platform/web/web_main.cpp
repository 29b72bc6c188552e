// SPDX-License-Identifier: GPL-2.0-or-later
// The programs' entry in a page. The page's script hands over its address
// query as argv pairs (name, value, percent-encoded); the rest is the
// command line's run: the same checks, the same errors, the same machine.
#include <string>
#include <vector>

#include "platform/entry/host_main.h"
#include "platform/host/echo.h"
#include "platform/host/exit_codes.h"
#include "platform/host/host_core.h"
#include "platform/host/machine_config.h"
#include "platform/host/wall_clock.h"
#include "platform/web/browser_clock.h"
#include "platform/web/page.h"
#include "platform/web/query.h"
#include "platform/web/web_host.h"

namespace web {
namespace {

int RunPage(const host::ProgramInfo& program, const std::vector<QueryParameter>& query) {
  Page page;
  const std::string name = program.name;
  const QueryResult read = ParseQuery(query);
  for (const std::string& note : read.notes) page.Note(name + ": " + note);
  const host::ParseResult& parsed = read.parsed;
  if (!parsed.ok()) {
    page.ShowError(name + ": " + parsed.error, host::kExitBadOption);
    return host::kExitBadOption;
  }
  const host::Options& options = parsed.options;
  const host::WallTime local = host::LocalWallTime();
  const std::optional<pc::MachineConfig> found = host::MachineConfigFor(options, local, program);
  if (!found) {
    page.ShowError(
        name + ": " + host::DateOutsideDosYears(local.date.year, "browser's", "date=YYYY-MM-DD"),
        host::kExitBadOption);
    return host::kExitBadOption;
  }
  const pc::MachineConfig& config = *found;
  page.SetTitle(host::RunTitle(program, config));

  BrowserClock clock(page);
  WebHost device(page);
  host::HostCore core(&device, host::CoreSettingsFor(program, options, /*virtual_clock=*/false));
  pc::Machine machine(clock, config);
  const int code = host::RunProgramOn(core, machine, program);
  page.Finish(code, host::EchoText(machine, false));
  return code;
}

}  // namespace
}  // namespace web

// In a browser build this is the host's entry (the window's and the headless
// run's lives in platform/entry/host_main.cpp).
int host::HostMain(int argc, char** argv, const ProgramInfo& program) {
  std::vector<web::QueryParameter> query;
  for (int i = 1; i + 1 < argc; i += 2) query.push_back({argv[i], argv[i + 1]});
  return web::RunPage(program, query);
}
