// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/machine_config.h"

namespace host {
namespace {

// The first or the last day DOS can hold, whichever is nearer.
pc::DosDate NearestDosDate(const pc::DosDate& date) {
  // Expects a year outside the DOS range, so one comparison decides: 1979 gives 1980-01-01, and
  // 2100 gives 2099-12-31.
  pc::DosDate nearest =
      date.year < 1980 ? pc::DosDate{1980, 1, 1, 0} : pc::DosDate{2099, 12, 31, 0};
  // The 0 in the initializers only fills the place of the weekday, which follows from the chosen
  // date.
  nearest.day_of_week = pc::DayOfWeek(nearest.year, nearest.month, nearest.day);
  return nearest;
}

}  // namespace

std::optional<pc::MachineConfig> MachineConfigFor(const Options& options, const WallTime& local,
                                                  const ProgramInfo& program) {
  pc::MachineConfig config;
  if (options.date) {
    config.date = *options.date;
  } else if (IsDosYear(local.date.year)) {
    config.date = local.date;
  } else if (!program.reads_date) {
    // The replaced date goes unnoticed by a program that does not read it.
    config.date = NearestDosDate(local.date);
  } else {
    return std::nullopt;
  }
  if (options.time) {
    config.time = *options.time;
  } else {
    // Whole seconds, the fraction dropped: 45,296.7 seconds become 45296, which splits into 12
    // hours, 754 % 60 = 34 minutes and 56 seconds, with hundredths 0.
    const pc::Nanos seconds = local.since_midnight / 1'000'000'000;
    config.time =
        pc::DosTime{uint8_t(seconds / 3600), uint8_t(seconds / 60 % 60), uint8_t(seconds % 60), 0};
  }
  config.command_tail = options.command_tail;
  config.startup_mode = options.startup_mode;
  return config;
}

std::string DateOutsideDosYears(int year, std::string_view whose, std::string_view how) {
  return "the " + std::string(whose) + " date (year " + std::to_string(year) +
         ") is outside the DOS range 1980..2099; give one with " + std::string(how);
}

}  // namespace host
