// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/machine_config.h"

namespace host {

std::optional<pc::MachineConfig> MachineConfigFor(const Options& options, const WallTime& local) {
  pc::MachineConfig config;
  if (options.date) {
    config.date = *options.date;
  } else if (IsDosYear(local.date.year)) {
    config.date = local.date;
  } else {
    return std::nullopt;
  }
  if (options.time) {
    config.time = *options.time;
  } else {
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
