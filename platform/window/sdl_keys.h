// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keys: SDL's key events as the BIOS stores them, by physical
// key (SDL scancode) with the character the layout made of the press.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/host/key_mapping.h"

struct SDL_KeyboardEvent;

namespace host {

struct SdlLibrary;

// The PC scan code of an SDL scancode (SDL_Scancode); 0 for a key the PC
// keyboard has not.
PcScan PcScanFromSdl(int sdl_scancode);

// A key press: SDL scancode, key symbol (SDL_Keycode, the layout's unshifted
// symbol), modifiers (SDL_Keymod) and the text SDL made of it (SDL_TEXTINPUT,
// UTF-8; empty when there was none). The text is the character, unless Ctrl or
// the left Alt make a BIOS combination of the key; with the right Alt it is
// the character when it differs from the key's own symbol (AltGr).
std::optional<HostKey> KeyFromSdl(int sdl_scancode, int32_t sdl_keycode, uint16_t sdl_modifiers,
                                  std::string_view text);

// The key of a key-down event just taken from the queue. SDL queues the text
// of a press right behind its key-down event; that text event is taken from
// the queue here too.
std::optional<HostKey> TakeSdlKey(const SDL_KeyboardEvent& key_down, const SdlLibrary& sdl);

}  // namespace host
