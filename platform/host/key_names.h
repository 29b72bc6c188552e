// SPDX-License-Identifier: GPL-2.0-or-later
// Key names of the command line (--key=MS:NAME) as the BIOS codes (scan code
// << 8 | character) that the keyboard buffer stores.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc/keyboard.h"

namespace host {

// A key the host delivers: a code for the buffer, or Ctrl-Break (which runs
// the break hook instead of storing a key of its own).
struct HostKey {
  bool ctrl_break = false;
  pc::KeyCode code = 0;
  friend bool operator==(const HostKey&, const HostKey&) = default;
};

struct NamedKey {
  std::string_view name;
  HostKey key;
};

// Every key name the command line accepts, in the order the help lists them.
std::span<const NamedKey> KeyNames();

// The key of a name such as "Enter", "a", "F1" or "Ctrl-Break"; names are
// case-sensitive ("a" and "A" are different keys).
std::optional<HostKey> ParseKeyName(std::string_view name);

}  // namespace host
