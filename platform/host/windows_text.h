// SPDX-License-Identifier: GPL-2.0-or-later
// Text between the hosts' UTF-8 and Windows' UTF-16, and the system's words
// for an error code. Windows only.
#pragma once

#include <string>
#include <string_view>

namespace host {

// False when `utf8` is not valid UTF-8.
bool ToWide(std::string_view utf8, std::wstring& wide);
std::string ToUtf8(const wchar_t* wide);

// The system's text for an error code of GetLastError, in one line without
// its closing full stop.
std::string SystemMessage(unsigned long code);

}  // namespace host
