// SPDX-License-Identifier: GPL-2.0-or-later
// The program's DOS command tail from its arguments, as the program reads it:
// code page 437 bytes, at most 126 of them.
#pragma once

#include <string>
#include <vector>

#include "platform/host/options.h"

namespace host {

struct CommandTail {
  std::string cp437;  // the arguments joined by single blanks
  std::string error;  // one line; empty when the tail is good
};

// The arguments are UTF-8 text; each character becomes its code page 437
// byte (an umlaut one byte, as DOS has it). A character that code page 437
// lacks is an error naming it, as is a tail of more than kMaxCommandTail
// bytes. A byte that is not part of a UTF-8 character (an argument from a
// terminal in another locale) reaches the program as it is.
CommandTail MakeCommandTail(const std::vector<std::string>& args);

}  // namespace host
