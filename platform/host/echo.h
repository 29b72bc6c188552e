// The text screen left in the terminal at exit: the rows above the cursor and
// the cursor row up to the cursor, so that the shell's prompt follows them as
// the DOS prompt would.
#pragma once

#include <string>

#include "platform/pc/machine.h"

namespace host {

// UTF-8 lines, trailing blanks trimmed; with `colours`, ANSI colours for the
// cell attributes (07h as the terminal's own colours) and trailing blanks kept
// where their background is not black. Empty in graphics modes.
std::string EchoText(const pc::Machine& m, bool colours);

// EchoText to standard output, coloured when it is a terminal.
void EchoScreen(const pc::Machine& m);

}  // namespace host
