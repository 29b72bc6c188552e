// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/entry/host_main.h"
#include "umzug/umzug.h"

// Passes the command line, the program's name and help text, and UmzugMain as the body to run to
// the host layer, whose result becomes the exit code. UmzugMain receives only the machine, so no
// argument can reach it.
int main(int argc, char** argv) {
  return host::HostMain(
      argc, argv,
      {"umzug", "",
       "umzug takes no arguments; any given are ignored, but like every DOS command\n"
       "line they may hold at most 126 characters of code page 437 (a longer one, or\n"
       "one with a character that code page 437 lacks, is refused).\n"
       "\n"
       "It scrolls \"Meine Adresse hat sich ge\u00e4ndert\" with the new address across\n"
       "the screen until a key is pressed, then leaves the notice \"Beachten Sie bitte\n"
       "die neue Anschrift ...\" on the text screen and ends with exit code 0.",
       umzug::UmzugMain, nullptr, /*reads_date=*/false});
}
