// SPDX-License-Identifier: GPL-2.0-or-later
// The machine of a run, from the host options and the host's clock: the same
// for the command line and the browser page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/options.h"
#include "platform/host/program.h"
#include "platform/host/wall_clock.h"
#include "platform/pc/machine.h"

namespace host {

// The DOS date and time from --date and --time, else from `local`; the
// command tail and the start-up mode. When no date is given and the year of
// `local` is outside DOS's 1980..2099: nothing for a program that reads the
// date, else the nearest DOS date (1980-01-01 or 2099-12-31) with the local
// time of day.
std::optional<pc::MachineConfig> MachineConfigFor(const Options& options, const WallTime& local,
                                                  const ProgramInfo& program);

// Why MachineConfigFor gave nothing: "the host's date (year 2100) is outside
// the DOS range 1980..2099; give one with --date". `whose` names the clock
// ("host's", "browser's"), `how` the way to give a date.
std::string DateOutsideDosYears(int year, std::string_view whose, std::string_view how);

}  // namespace host
