// Key names of the command line (--key=MS:NAME) and the window's keys, as the
// BIOS codes (scan code << 8 | character) that the keyboard buffer stores.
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

// The window's mapping: an SDL key (SDL_Keycode) with its modifiers
// (SDL_Keymod) as the BIOS would store it, US layout for shifted symbols.
// Nothing for keys the BIOS ignores (lone modifiers, Pause, ...).
std::optional<HostKey> KeyFromSdl(int32_t sdl_keycode, uint16_t sdl_modifiers);

}  // namespace host
