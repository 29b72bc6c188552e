#include <string>

#include "calendar/arithmetic.h"
#include "calendar/flow.h"
#include "platform/host/host_main.h"
#include "platform/pc/dos.h"

namespace {

// "tika 1996": the year the calendar will show, found as the program finds it
// (its first argument, else the year of the DOS date); "tika" alone when it
// will reject the year.
std::string Title(const pc::MachineConfig& config) {
  calendar::CalendarState state;
  state.Today.Year = config.date.year;
  calendar::DetermineYear(state, pc::SplitCommandTail(config.command_tail));
  if (!calendar::YearIsShowable(state.SelectedYear)) return "tika";
  return "tika " + std::to_string(state.SelectedYear);
}

}  // namespace

int main(int argc, char** argv) {
  return host::HostMain(
      argc, argv,
      {"tika", "[JAHR]",
       "JAHR  the year to show, 1901..2099; 1..99 mean 1901..1999 (96 shows 1996);\n"
       "      \"$\" introduces a hexadecimal number ($7CC is 1996). Without it the\n"
       "      current year is shown. Only the first argument is used.",
       calendar::TikaMain, Title});
}
