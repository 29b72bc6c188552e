// SPDX-License-Identifier: GPL-2.0-or-later
// The screen dump written at exit (--dump-screen).
#pragma once

#include <optional>
#include <string>

#include "platform/pc/machine.h"

namespace host {

// A text screen: "TEXTSCREEN cols rows cursor_row cursor_col\n" (cursor
// 1-based), then the page's raw bytes, character and attribute per cell, row
// by row. A graphics screen: "GRAPHICS mode\n" with the BIOS mode number in
// decimal, and nothing else.
std::string ScreenDump(const pc::Machine& m);

// ScreenDump as an output file (output_file.h: whole or not at all); a pipe or
// device waits at most `patience`.
bool WriteScreenDump(const pc::Machine& m, const std::string& path, std::string& error,
                     std::optional<pc::Nanos> patience = std::nullopt);

}  // namespace host
