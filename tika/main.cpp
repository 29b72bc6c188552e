// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "platform/entry/host_main.h"
#include "platform/pc/dos.h"
#include "tika/arithmetic.h"
#include "tika/flow.h"

namespace {

// "tika 1996": the year the calendar will show, found as the program finds it
// (its first argument, else the year of the DOS date); "tika" alone when it
// will reject the year.
std::string Title(const pc::MachineConfig& config) {
  tika::CalendarState state;
  state.Today.Year = config.date.year;
  tika::DetermineYear(state, pc::SplitCommandTail(config.command_tail));
  if (!tika::YearIsShowable(state.SelectedYear)) return "tika";
  return "tika " + std::to_string(state.SelectedYear);
}

}  // namespace

int main(int argc, char** argv) {
  return host::HostMain(
      argc, argv,
      {"tika", "[JAHR]...",
       "JAHR  the year to show, 1901..2099; 1..99 mean 1901..1999 (96 shows 1996);\n"
       "      it may carry a sign, + or -, and \"$\" introduces a hexadecimal number\n"
       "      ($7CC is 1996). Without it the current year is shown. Only the first\n"
       "      argument is used; the whole command line holds at most 126 characters\n"
       "      of code page 437, the DOS character set (\"\u00e4\" is one, \"\u20ac\" none).\n"
       "\n"
       "tika greets with \"This program does not require Microsoft Windows !!!\",\n"
       "shows the calendar until a key is pressed and ends with an info box\n"
       "(\"Syntax: tika [Jahr]\"). A year outside 1901..2099 (or an argument that is\n"
       "not a number) gives \"Jahr liegt nicht zwischen 1901 und 2099 !!!!\" and exit\n"
       "code 0; exit code 1 means that graphics could not be started.",
       tika::TikaMain, Title});
}
