// SPDX-License-Identifier: GPL-2.0-or-later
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

// Whether the echo is coloured: on a terminal, unless the environment says no
// colours (NO_COLOR set and not empty, see no-color.org) or a terminal that
// cannot show them (TERM=dumb). `term` and `no_color` may be null (unset).
bool WantColours(bool is_terminal, const char* term, const char* no_color);

// EchoText to standard output, coloured as WantColours says for it and the
// environment. False, with the reason in `error`, when it could not be written.
bool EchoScreen(const pc::Machine& m, std::string& error);

}  // namespace host
