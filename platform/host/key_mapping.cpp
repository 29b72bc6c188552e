// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/key_mapping.h"

#include <algorithm>

#include "platform/host/cp437.h"

namespace host {
namespace {

using K = PcKeyKind;
// The prefix sits in the high byte, so E | 0x1D is 0xE01D, apart from left Ctrl at 0x1D. It also
// sorts the prefixed rows behind the plain ones, which the order of the table depends on.
constexpr PcScan E = kExtended;

// The IBM BIOS's scan code tables for the enhanced keyboard, one row per key.
// Alt with a keypad digit starts a character typed by its number (not
// modelled); keys of other countries' keyboards, the context menu key and the
// multimedia keys have no US words: the BIOS stores their scan code with
// character 0.
constexpr PcKeyRow kRows[] = {
    {0x01, K::kKey, "Escape", 0x011B, 0x011B, 0x011B, 0x0100},
    {0x02, K::kKey, "Digit1", 0x0231, 0x0221, 0x0000, 0x7800},
    {0x03, K::kKey, "Digit2", 0x0332, 0x0340, 0x0300, 0x7900},
    {0x04, K::kKey, "Digit3", 0x0433, 0x0423, 0x0000, 0x7A00},
    {0x05, K::kKey, "Digit4", 0x0534, 0x0524, 0x0000, 0x7B00},
    {0x06, K::kKey, "Digit5", 0x0635, 0x0625, 0x0000, 0x7C00},
    {0x07, K::kKey, "Digit6", 0x0736, 0x075E, 0x071E, 0x7D00},
    {0x08, K::kKey, "Digit7", 0x0837, 0x0826, 0x0000, 0x7E00},
    {0x09, K::kKey, "Digit8", 0x0938, 0x092A, 0x0000, 0x7F00},
    {0x0A, K::kKey, "Digit9", 0x0A39, 0x0A28, 0x0000, 0x8000},
    {0x0B, K::kKey, "Digit0", 0x0B30, 0x0B29, 0x0000, 0x8100},
    {0x0C, K::kKey, "Minus", 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {0x0D, K::kKey, "Equal", 0x0D3D, 0x0D2B, 0x0000, 0x8300},
    {0x0E, K::kKey, "Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {0x0F, K::kKey, "Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {0x10, K::kLetter, "KeyQ", 0x1071, 0x1051, 0x1011, 0x1000},
    {0x11, K::kLetter, "KeyW", 0x1177, 0x1157, 0x1117, 0x1100},
    {0x12, K::kLetter, "KeyE", 0x1265, 0x1245, 0x1205, 0x1200},
    {0x13, K::kLetter, "KeyR", 0x1372, 0x1352, 0x1312, 0x1300},
    {0x14, K::kLetter, "KeyT", 0x1474, 0x1454, 0x1414, 0x1400},
    {0x15, K::kLetter, "KeyY", 0x1579, 0x1559, 0x1519, 0x1500},
    {0x16, K::kLetter, "KeyU", 0x1675, 0x1655, 0x1615, 0x1600},
    {0x17, K::kLetter, "KeyI", 0x1769, 0x1749, 0x1709, 0x1700},
    {0x18, K::kLetter, "KeyO", 0x186F, 0x184F, 0x180F, 0x1800},
    {0x19, K::kLetter, "KeyP", 0x1970, 0x1950, 0x1910, 0x1900},
    {0x1A, K::kKey, "BracketLeft", 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {0x1B, K::kKey, "BracketRight", 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {0x1C, K::kKey, "Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {0x1D, K::kModifier, "ControlLeft", 0, 0, 0, 0},
    {0x1E, K::kLetter, "KeyA", 0x1E61, 0x1E41, 0x1E01, 0x1E00},
    {0x1F, K::kLetter, "KeyS", 0x1F73, 0x1F53, 0x1F13, 0x1F00},
    {0x20, K::kLetter, "KeyD", 0x2064, 0x2044, 0x2004, 0x2000},
    {0x21, K::kLetter, "KeyF", 0x2166, 0x2146, 0x2106, 0x2100},
    {0x22, K::kLetter, "KeyG", 0x2267, 0x2247, 0x2207, 0x2200},
    {0x23, K::kLetter, "KeyH", 0x2368, 0x2348, 0x2308, 0x2300},
    {0x24, K::kLetter, "KeyJ", 0x246A, 0x244A, 0x240A, 0x2400},
    {0x25, K::kLetter, "KeyK", 0x256B, 0x254B, 0x250B, 0x2500},
    {0x26, K::kLetter, "KeyL", 0x266C, 0x264C, 0x260C, 0x2600},
    {0x27, K::kKey, "Semicolon", 0x273B, 0x273A, 0x0000, 0x2700},
    {0x28, K::kKey, "Quote", 0x2827, 0x2822, 0x0000, 0x2800},
    {0x29, K::kKey, "Backquote", 0x2960, 0x297E, 0x0000, 0x2900},
    {0x2A, K::kModifier, "ShiftLeft", 0, 0, 0, 0},
    {0x2B, K::kKey, "Backslash", 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {0x2C, K::kLetter, "KeyZ", 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    {0x2D, K::kLetter, "KeyX", 0x2D78, 0x2D58, 0x2D18, 0x2D00},
    {0x2E, K::kLetter, "KeyC", 0x2E63, 0x2E43, 0x2E03, 0x2E00},
    {0x2F, K::kLetter, "KeyV", 0x2F76, 0x2F56, 0x2F16, 0x2F00},
    {0x30, K::kLetter, "KeyB", 0x3062, 0x3042, 0x3002, 0x3000},
    {0x31, K::kLetter, "KeyN", 0x316E, 0x314E, 0x310E, 0x3100},
    {0x32, K::kLetter, "KeyM", 0x326D, 0x324D, 0x320D, 0x3200},
    {0x33, K::kKey, "Comma", 0x332C, 0x333C, 0x0000, 0x3300},
    {0x34, K::kKey, "Period", 0x342E, 0x343E, 0x0000, 0x3400},
    {0x35, K::kKey, "Slash", 0x352F, 0x353F, 0x0000, 0x3500},
    {0x36, K::kModifier, "ShiftRight", 0, 0, 0, 0},
    {0x37, K::kKey, "NumpadMultiply", 0x372A, 0x372A, 0x9600, 0x3700},
    {0x38, K::kModifier, "AltLeft", 0, 0, 0, 0},
    {0x39, K::kKey, "Space", 0x3920, 0x3920, 0x3920, 0x3920},
    {0x3A, K::kLock, "CapsLock", 0, 0, 0, 0},
    {0x3B, K::kKey, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {0x3C, K::kKey, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D, K::kKey, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E, K::kKey, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F, K::kKey, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x40, K::kKey, "F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {0x41, K::kKey, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x42, K::kKey, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x43, K::kKey, "F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {0x44, K::kKey, "F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {0x45, K::kLock, "NumLock", 0, 0, 0, 0},
    {0x46, K::kLock, "ScrollLock", 0, 0, 0, 0},
    {0x47, K::kKeypad, "Numpad7", 0x4700, 0x4737, 0x7700, 0x0000},
    {0x48, K::kKeypad, "Numpad8", 0x4800, 0x4838, 0x8D00, 0x0000},
    {0x49, K::kKeypad, "Numpad9", 0x4900, 0x4939, 0x8400, 0x0000},
    {0x4A, K::kKey, "NumpadSubtract", 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {0x4B, K::kKeypad, "Numpad4", 0x4B00, 0x4B34, 0x7300, 0x0000},
    {0x4C, K::kKeypad, "Numpad5", 0x4C00, 0x4C35, 0x8F00, 0x0000},
    {0x4D, K::kKeypad, "Numpad6", 0x4D00, 0x4D36, 0x7400, 0x0000},
    {0x4E, K::kKey, "NumpadAdd", 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {0x4F, K::kKeypad, "Numpad1", 0x4F00, 0x4F31, 0x7500, 0x0000},
    {0x50, K::kKeypad, "Numpad2", 0x5000, 0x5032, 0x9100, 0x0000},
    {0x51, K::kKeypad, "Numpad3", 0x5100, 0x5133, 0x7600, 0x0000},
    {0x52, K::kKeypad, "Numpad0", 0x5200, 0x5230, 0x9200, 0x0000},
    {0x53, K::kKeypad, "NumpadDecimal", 0x5300, 0x532E, 0x9300, 0x0000},
    {0x56, K::kKey, "IntlBackslash", 0x565C, 0x567C, 0x0000, 0x0000},
    {0x57, K::kKey, "F11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {0x58, K::kKey, "F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {0x70, K::kKey, "KanaMode", 0, 0, 0, 0},
    {0x73, K::kKey, "IntlRo", 0, 0, 0, 0},
    {0x79, K::kKey, "Convert", 0, 0, 0, 0},
    {0x7B, K::kKey, "NonConvert", 0, 0, 0, 0},
    {0x7D, K::kKey, "IntlYen", 0, 0, 0, 0},
    {0x7E, K::kKey, "NumpadComma", 0, 0, 0, 0},
    {E | 0x10, K::kKey, "MediaTrackPrevious", 0, 0, 0, 0},
    {E | 0x19, K::kKey, "MediaTrackNext", 0, 0, 0, 0},
    {E | 0x1C, K::kKey, "NumpadEnter", 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
    {E | 0x1D, K::kModifier, "ControlRight", 0, 0, 0, 0},
    {E | 0x20, K::kKey, "AudioVolumeMute", 0, 0, 0, 0},
    {E | 0x21, K::kKey, "LaunchApp2", 0, 0, 0, 0},  // calculator
    {E | 0x22, K::kKey, "MediaPlayPause", 0, 0, 0, 0},
    {E | 0x24, K::kKey, "MediaStop", 0, 0, 0, 0},
    {E | 0x2E, K::kKey, "AudioVolumeDown", 0, 0, 0, 0},
    {E | 0x30, K::kKey, "AudioVolumeUp", 0, 0, 0, 0},
    {E | 0x32, K::kKey, "BrowserHome", 0, 0, 0, 0},
    {E | 0x35, K::kKey, "NumpadDivide", 0x352F, 0x352F, 0x9500, 0xA400},
    {E | 0x37, K::kPrintScreen, "PrintScreen", 0, 0, 0, 0},
    {E | 0x38, K::kModifier, "AltRight", 0, 0, 0, 0},
    {E | 0x47, K::kKey, "Home", 0x4700, 0x4700, 0x7700, 0x9700},
    {E | 0x48, K::kKey, "ArrowUp", 0x4800, 0x4800, 0x8D00, 0x9800},
    {E | 0x49, K::kKey, "PageUp", 0x4900, 0x4900, 0x8400, 0x9900},
    {E | 0x4B, K::kKey, "ArrowLeft", 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {E | 0x4D, K::kKey, "ArrowRight", 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {E | 0x4F, K::kKey, "End", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {E | 0x50, K::kKey, "ArrowDown", 0x5000, 0x5000, 0x9100, 0xA000},
    {E | 0x51, K::kKey, "PageDown", 0x5100, 0x5100, 0x7600, 0xA100},
    {E | 0x52, K::kKey, "Insert", 0x5200, 0x5200, 0x9200, 0xA200},
    {E | 0x53, K::kKey, "Delete", 0x5300, 0x5300, 0x9300, 0xA300},
    {E | 0x5B, K::kModifier, "MetaLeft", 0, 0, 0, 0},
    {E | 0x5C, K::kModifier, "MetaRight", 0, 0, 0, 0},
    {E | 0x5D, K::kKey, "ContextMenu", 0, 0, 0, 0},
    {E | 0x65, K::kKey, "BrowserSearch", 0, 0, 0, 0},
    {E | 0x66, K::kKey, "BrowserFavorites", 0, 0, 0, 0},
    {E | 0x67, K::kKey, "BrowserRefresh", 0, 0, 0, 0},
    {E | 0x68, K::kKey, "BrowserStop", 0, 0, 0, 0},
    {E | 0x69, K::kKey, "BrowserForward", 0, 0, 0, 0},
    {E | 0x6A, K::kKey, "BrowserBack", 0, 0, 0, 0},
    {E | 0x6B, K::kKey, "LaunchApp1", 0, 0, 0, 0},  // "my computer"
    {E | 0x6C, K::kKey, "LaunchMail", 0, 0, 0, 0},
    {E | 0x6D, K::kKey, "MediaSelect", 0, 0, 0, 0},
    {kPauseScan, K::kPause, "Pause", 0, 0, 0, 0},
};

// Walks neighbouring rows and fails on the first pair that does not climb. FindPcKey searches the
// table by halving, so one row out of place could hide other keys from it.
constexpr bool SortedByScan() {
  for (size_t i = 1; i < std::size(kRows); ++i) {
    // Equal codes fail as well as falling ones, so a scan code can have only one row.
    if (kRows[i - 1].scan >= kRows[i].scan) return false;
  }
  return true;
}
// The check runs while compiling: a row added in the wrong place stops the build instead of losing
// a key at run time.
static_assert(SortedByScan());

// Older browsers' names of the Windows keys and of the multimedia keys.
struct BrowserAlias {
  std::string_view code;
  // This must be the scan of a row in kRows, since TranslateKey looks the key up again by scan; a
  // code without a row would count as an unknown key.
  PcScan scan;
};
// Kept apart from kRows because a scan code can have only one row there: "OSLeft" leads to 0xE05B,
// the row whose current name is "MetaLeft".
constexpr BrowserAlias kBrowserAliases[] = {
    {"OSLeft", E | 0x5B},     {"OSRight", E | 0x5C},  {"VolumeMute", E | 0x20},
    {"VolumeDown", E | 0x2E}, {"VolumeUp", E | 0x30}, {"LaunchMediaPlayer", E | 0x6D},
};

// The one code point of UTF-8 text; nothing unless there is exactly one.
std::optional<char32_t> SingleCodePoint(std::string_view s) {
  const std::optional<Utf8Char> c = FirstUtf8Char(s);
  // The first character must use up all the bytes. "é" is one character of two bytes and passes;
  // "ab" has a first character of length 1 in a text of size 2 and gives nothing. That is how key
  // names such as "Enter" are told from typed characters.
  if (!c || c->length != s.size()) return std::nullopt;
  return c->code_point;
}

// Wraps a code as an ordinary key for the buffer. Ctrl-Break is built directly in TranslateKey,
// with the flag set.
HostKey Word(pc::KeyCode code) {
  return HostKey{false, code};
}

}  // namespace

// The span views a constant table that lives as long as the program, so callers may keep it and
// pointers to its rows.
std::span<const PcKeyRow> PcKeyboard() {
  return kRows;
}

const PcKeyRow* FindPcKey(PcScan scan) {
  // lower_bound gives the first row whose scan is not below the one asked for, which need not be a
  // match: 0x54 has no row and lands on 0x56. Hence the test for equality, after the test for the
  // end that a code above kPauseScan reaches.
  const auto* it = std::lower_bound(std::begin(kRows), std::end(kRows), scan,
                                    [](const PcKeyRow& row, PcScan s) { return row.scan < s; });
  return it != std::end(kRows) && it->scan == scan ? it : nullptr;
}

// Compares whole names, case included, first with the table and then with the older names. The
// scan comes back with its prefix, ready for FindPcKey.
std::optional<PcScan> PcScanFromBrowserCode(std::string_view code) {
  for (const PcKeyRow& row : kRows) {
    if (row.browser_code == code) return row.scan;
  }
  for (const BrowserAlias& alias : kBrowserAliases) {
    if (alias.code == code) return alias.scan;
  }
  return std::nullopt;
}

std::optional<uint8_t> Cp437FromUtf8(std::string_view text) {
  const std::optional<char32_t> c = SingleCodePoint(text);
  // Nothing here means "not a single character", which is different from the value 0 for a
  // character that code page 437 lacks. KeyFromBrowser relies on that difference.
  if (!c) return std::nullopt;
  return Cp437FromCodePoint(*c);
}

// Decides in a fixed order: keys that store no word or make Ctrl-Break, then the layout's
// character, then the US table, and last the bare scan code. For example, "ö" (0x94) typed on the
// Semicolon key (0x27) becomes 0x2794, and the table's own words for that key are not consulted.
std::optional<HostKey> TranslateKey(const KeyPress& press) {
  const PcKeyRow* row = FindPcKey(press.scan);
  const KeyModifiers& mod = press.modifiers;
  // Only the low byte of the scan goes into the word, so the prefix drops out: 0xE048 gives
  // 0x4800, as keypad 8 does. For a key without a row this is 0, and its text is then stored with
  // scan code 0.
  const pc::KeyCode scan_word = row ? pc::KeyCode((press.scan & 0xFF) << 8) : 0;
  if (row) {
    switch (row->kind) {
      // These leave before the text is looked at, so they yield no word even if the host passed a
      // character with them.
      case K::kModifier:
      case K::kPrintScreen:
        return std::nullopt;
      case K::kLock:
        // 0x46 is Scroll Lock, the one lock key that Ctrl turns into Break; Ctrl with Caps Lock or
        // Num Lock still gives nothing.
        if (mod.ctrl && row->scan == 0x46) return HostKey{true, pc::kBreakKey};
        return std::nullopt;
      case K::kPause:
        if (mod.ctrl) return HostKey{true, pc::kBreakKey};
        return std::nullopt;
      default:
        break;
    }
  }
  // Tests whether there is text, not whether it is nonzero: a character of 0 still makes a word,
  // the scan code alone. Text wins over Ctrl and Alt, so a host that wants the Alt word of a key
  // must leave the text empty.
  if (press.text) return Word(pc::KeyCode(scan_word | *press.text));
  // With neither a row nor text there is nothing to build a word from.
  if (!row) return std::nullopt;

  pc::KeyCode code = 0;
  // Alt is tested first, so it wins when Ctrl is down too, and Shift makes no difference to
  // either.
  if (mod.alt) {
    code = row->alt;
  } else if (mod.ctrl) {
    const bool letter = press.letter >= 'a' && press.letter <= 'z';
    // The letter on the user's layout decides the control character, while the scan code stays
    // that of the physical key. On a German keyboard the key at 0x15 is labelled Z: the letter 'z'
    // gives 26, so the word is 0x151A, where the US table has 0x1519 for Y. Without a letter the
    // table's Ctrl word is used.
    code = letter ? pc::KeyCode(scan_word | (press.letter - 'a' + 1)) : row->ctrl;
  } else {
    bool shifted = mod.shift;
    // The lock and Shift cancel each other: KeyA with Caps Lock gives 0x1E41, and with Shift as
    // well it is back at 0x1E61.
    if (row->kind == K::kLetter) shifted = shifted != mod.caps_lock;
    // The same swap for the keypad: Numpad7 gives 0x4700 alone, 0x4737 with Num Lock on, and
    // 0x4700 again with Shift added.
    if (row->kind == K::kKeypad) shifted = shifted != mod.num_lock;
    code = shifted ? row->shift : row->normal;
  }
  // A 0 in the table means no word. Ctrl with Digit1 is such a case and falls through to 0x0200.
  if (code != 0) return Word(code);
  // A combination the BIOS has no word for, and a key without US words,
  // still reach the program: the scan code with character 0.
  return Word(scan_word);
}

// Turns the event's strings into a KeyPress and leaves the choice of the word to TranslateKey.
// Caps Lock and Num Lock stay off in it, because the event's key text already shows their effect.
std::optional<HostKey> KeyFromBrowser(std::string_view code, std::string_view key, bool shift,
                                      bool ctrl, bool alt) {
  KeyPress press;
  // An unknown code becomes scan 0, which has no row; such a key can still deliver its character.
  press.scan = PcScanFromBrowserCode(code).value_or(0);
  press.modifiers.shift = shift;
  press.modifiers.ctrl = ctrl;
  press.modifiers.alt = alt;
  const std::optional<uint8_t> character = Cp437FromUtf8(key);
  // Adding 32 turns an ASCII capital into its small letter, so Ctrl+Shift+C, which arrives as "C",
  // gives the same control character as Ctrl+C.
  if (character && *character >= 'A' && *character <= 'Z') press.letter = char(*character + 32);
  if (character && *character >= 'a' && *character <= 'z') press.letter = char(*character);
  // Ctrl and Alt alone make BIOS combinations; both together are AltGr on
  // Windows.
  if (character && ctrl == alt) {
    press.text = character;
    press.modifiers.ctrl = press.modifiers.alt = false;
  } else if (key == "Dead" && !ctrl && !alt) {
    press.text = uint8_t{0};
  }
  // A keypad key named by its cursor function ("Home") is one with Num Lock
  // off; its digit would have come as the key's character.
  if (!character && press.scan >= 0x47 && press.scan <= 0x53) press.modifiers.shift = false;
  return TranslateKey(press);
}

}  // namespace host
