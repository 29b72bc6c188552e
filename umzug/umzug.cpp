// SPDX-License-Identifier: GPL-2.0-or-later
// The program's one sequence: marquee until a key, then the notice, then exit.
#include "umzug/umzug.h"

#include "platform/pc/dos.h"

namespace umzug {

void UmzugMain(pc::Machine& machine) {
  con::TextConsole console(machine);  // records StartupTextMode, arms Ctrl-Break
  Umzug u{machine, console, {}};

  BuildMessage(u.state);
  SetVideoMode(u, 0x13);
  LoadRomFont(u);
  RunMarquee(u);

  console.SetTextMode(console.StartupTextMode());
  FlushKeys(console);  // the key that ended the marquee, and any others
  ShowNotice(console);
  FlushKeys(console);  // keys pressed while the notice was written
  pc::Exit(0);
}

}  // namespace umzug
