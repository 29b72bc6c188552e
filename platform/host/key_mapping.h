// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard by physical key, with no window system behind it: scan codes
// (set 1), the words the BIOS stores for each key on a US layout, the
// translation of a key press (physical key, modifiers, the character the host's
// layout made of it) into the word for the BIOS buffer, and the browser's
// names of the keys (KeyboardEvent.code).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/host/key_names.h"

namespace host {

// A physical key by its set 1 scan code; keys sent with an E0h prefix (the
// cursor block, keypad Enter and /, right Ctrl and Alt, ...) carry E0h in the
// high byte, so 0048h is keypad 8 and E048h the grey Up key.
using PcScan = uint16_t;
inline constexpr PcScan kExtended = 0xE000;
// Pause sends E1h 1Dh 45h; it is given a code of its own.
inline constexpr PcScan kPauseScan = 0xE11D;

enum class PcKeyKind : uint8_t {
  kKey,         // an ordinary key
  kLetter,      // Caps Lock swaps its normal and Shift words
  kKeypad,      // Num Lock swaps its normal (cursor) and Shift (digit) words
  kModifier,    // Shift, Ctrl, Alt, the Windows keys: never a word of their own
  kLock,        // Caps Lock, Num Lock, Scroll Lock: change a state only
  kPause,       // holds the machine; with Ctrl it is Break
  kPrintScreen  // the print-screen interrupt, no word in the buffer
};

// One key: its scan code, its name as a browser reports it, and what INT 16h
// returns for it alone, with Shift, with Ctrl and with Alt on a US layout (the
// grey keys' E0h characters as 00h, as function 00h returns them); 0 where the
// BIOS stores nothing.
struct PcKeyRow {
  PcScan scan;
  PcKeyKind kind;
  std::string_view browser_code;
  pc::KeyCode normal, shift, ctrl, alt;
};

// Every key of a 102-key keyboard, the three Windows keys, the few keys of
// Japanese and Brazilian keyboards and the multimedia keys (E0h-prefixed
// codes), in scan code order. The keys of the machine itself (Power, Sleep,
// Wake) are not among them: they act on the computer, not on the program in
// front, and a key that wakes it must not end the program.
std::span<const PcKeyRow> PcKeyboard();
// The row of a scan code; nothing for a code no key sends.
const PcKeyRow* FindPcKey(PcScan scan);
// The scan code of a KeyboardEvent.code name ("KeyA", "IntlBackslash", ...).
std::optional<PcScan> PcScanFromBrowserCode(std::string_view code);

// The code page 437 byte of text that is exactly one character (UTF-8): 0 when
// code page 437 has no such character; nothing when the text is empty, longer
// than one character or not UTF-8.
std::optional<uint8_t> Cp437FromUtf8(std::string_view text);

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// One key press as a host sees it.
struct KeyPress {
  PcScan scan = 0;  // 0: a key the PC keyboard has not
  KeyModifiers modifiers;
  // The character the layout made of the press, in code page 437 (0: one
  // that 437 lacks); the host leaves it empty when the modifiers make a
  // BIOS combination of the key (Ctrl, Alt), not a character (AltGr).
  std::optional<uint8_t> text;
  // The letter a..z the layout puts on the key, if any: Ctrl with it gives
  // that letter's control character, as the user sees the key labelled.
  char letter = 0;
};

// The BIOS word of a key press. A character from the layout goes with the
// key's scan code; without one, the key's US word for its modifiers, and where
// the BIOS has none (also for the keys that have no US words: the context
// menu key, the Japanese keys, the multimedia keys), the scan code with
// character 0, so that no key press is lost. Nothing for modifiers and lock
// keys on their own, Pause, PrintScreen, and keys without a scan code that
// bring no text. Ctrl+Pause and Ctrl+Scroll Lock are Ctrl-Break.
std::optional<HostKey> TranslateKey(const KeyPress& press);

// A browser's key event: KeyboardEvent.code and .key and the modifier flags.
// A one-character key is the layout's character (also with Ctrl and Alt both
// down: AltGr on Windows); "Dead" gives the scan code with character 0.
std::optional<HostKey> KeyFromBrowser(std::string_view code, std::string_view key, bool shift,
                                      bool ctrl, bool alt);

}  // namespace host
