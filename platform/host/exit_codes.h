// SPDX-License-Identifier: GPL-2.0-or-later
// Every exit code a run of tika or umzug ends with, in one table. The
// program's own come first (it sets 0 and 1 itself, the PC model raises 203
// and 255); the host's own replace the program's when the host could not do
// what it was asked.
#pragma once

#include "platform/pc/dos.h"

namespace host {

// The program's own.
inline constexpr int kExitNormal = 0;                              // a normal run
inline constexpr int kExitNoGraphics = 1;                          // tika: graphics did not start
inline constexpr int kExitHeapExhausted = pc::kExitHeapExhausted;  // 203: its memory ran out
inline constexpr int kExitBreak = pc::kExitBreak;  // 255: Ctrl-Break, Ctrl-C, a closed window

// The host's own.
// A bad host option or value, an output file that cannot be written (checked
// at the start, or failed while the program ran: given after its end), a
// program that needs the host's date where that is outside the DOS years, or
// no host of the kind asked for (no display, a build without the window).
inline constexpr int kExitBadOption = 2;
// The text screen could not be written to standard output (EX_IOERR of
// sysexits.h).
inline constexpr int kExitOutputError = 74;
// --max-time ran out (as timeout(1) ends).
inline constexpr int kExitTimeLimit = 124;
// SIGTERM or SIGHUP: 128 + the signal's number, as a shell reports it.
inline constexpr int kExitSignalBase = 128;

}  // namespace host
