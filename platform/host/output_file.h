// SPDX-License-Identifier: GPL-2.0-or-later
// The files a run writes when asked to (--screenshot, --dump-screen): looked
// at before the run without creating, changing or removing anything, and
// written whole or not at all.
//
// A regular file (or one not there yet) is written under a temporary name in
// its folder and renamed into place once complete. A pipe or a character
// device is written in place, opened without waiting for a reader. A
// symbolic link is refused, unless it leads to a pipe or a character device
// (/dev/stdout), which is written as that.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/clock.h"

namespace host {

// Why `path` cannot be written, or an empty text when it can. Opens nothing.
std::string CheckOutputFile(const std::string& path);

// Writes `bytes` to `path`. A pipe or device that does not take them at once
// is waited for at most `patience` (none: as long as it takes). False, with
// the reason in `error`, when they could not be written; a file is then left
// as it was (a pipe or a device may have taken a part).
bool WriteOutputFile(const std::string& path, std::string_view bytes,
                     std::optional<pc::Nanos> patience, std::string& error);

// What a failed write says, after the program's name: "cannot write screenshot
// 'a.png': No space left on device". `what` names the file's kind.
std::string CannotWrite(std::string_view what, const std::string& path, const std::string& reason);

}  // namespace host
