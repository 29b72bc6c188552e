// SPDX-License-Identifier: GPL-2.0-or-later
// Keys from a terminal in raw mode: the bytes it sends for each key (UTF-8
// characters, control codes, the CSI and SS3 sequences of xterm, vt220,
// rxvt and kitty) as the BIOS words the window gives for the same keys, by
// way of the PC keyboard's own tables (key_mapping.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_names.h"

namespace term {

// A key going down or coming up. A terminal sends no releases: each press
// is followed by its release at once.
struct KeyEvent {
  host::HostKey key;
  bool pressed = true;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct KeyDecoder {
  // The byte the terminal sends for Backspace (the erase character of its
  // modes: 7Fh, or 08h on some); the other of the two is Ctrl with its key.
  uint8_t erase = 0x7F;
  std::string held;  // a sequence's start, waiting for its rest
};

// Decodes `bytes` and appends each key's press and release. Ctrl-C (03h) is
// Ctrl-Break; a character code page 437 lacks, and a sequence of no key
// the PC has (mouse, focus, paste brackets), give nothing.
void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, std::vector<KeyEvent>& out);

// True while bytes wait for their rest: a lone Esc, or the start of a
// sequence. When nothing follows within a short wait, the host calls
// ExpireKeys.
inline bool KeysPending(const KeyDecoder& decoder) {
  return !decoder.held.empty();
}

// Nothing more came: a lone Esc is the Esc key; Esc before the start of a
// sequence is Alt with that key.
void ExpireKeys(KeyDecoder& decoder, std::vector<KeyEvent>& out);

}  // namespace term
