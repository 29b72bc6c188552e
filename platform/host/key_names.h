// SPDX-License-Identifier: GPL-2.0-or-later
// Key names of the command line (--key=MS:NAME): each names a key of the PC
// keyboard with Shift or Ctrl held or not, and stands for the BIOS code (scan
// code << 8 | character) that the keyboard table gives that press.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/pc/keyboard.h"

namespace host {

// A key the host delivers: a code for the buffer, or Ctrl-Break (which runs
// the break hook instead of storing a key of its own).
struct HostKey {
  bool ctrl_break = false;
  pc::KeyCode code = 0;
  friend bool operator==(const HostKey&, const HostKey&) = default;
};

// What is held down with a named key.
enum class Held : uint8_t { kNothing, kShift, kCtrl };

struct NamedKey {
  const char* name;  // "Enter", "a", "Ctrl-A"
  const char* key;   // the physical key by its browser name (KeyboardEvent.code): "KeyA"
  Held held = Held::kNothing;
};

// Every key name the command line accepts, in the order the help lists them.
std::span<const NamedKey> KeyNames();

// The key of a name such as "Enter", "a", "F1" or "Ctrl-Break"; names are
// case-sensitive ("a" and "A" are different keys).
std::optional<HostKey> ParseKeyName(std::string_view name);

// The names in groups, as the help lists them: three or more names that count
// up (A..Z, F1..F12) make a run, shown by its first and last name; the names
// between runs make a group together. The note is what the help says of a
// name in the group ("Ctrl-C is an ordinary key").
struct KeyNameGroup {
  bool run = false;
  std::vector<std::string_view> names;  // a run: its first and its last
  std::string_view note;
};
std::vector<KeyNameGroup> KeyNameGroups();

}  // namespace host
