// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/key_decoder.h"

#include <optional>
#include <span>

#include "platform/host/cp437.h"
#include "platform/host/key_mapping.h"

namespace term {
namespace {

using host::HostKey;
using host::KeyModifiers;
using host::PcScan;

constexpr PcScan E = host::kExtended;
constexpr char kEsc = '\x1b';
// A sequence longer than this is no key's: it is dropped.
constexpr size_t kMaxSequence = 32;

// The physical keys that sequences name.
constexpr PcScan kUp = E | 0x48, kDown = E | 0x50, kRight = E | 0x4D, kLeft = E | 0x4B;
constexpr PcScan kHome = E | 0x47, kEnd = E | 0x4F, kPgUp = E | 0x49, kPgDn = E | 0x51;
constexpr PcScan kIns = E | 0x52, kDel = E | 0x53;
constexpr PcScan kEscape = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C;
constexpr PcScan kF[13] = {0,    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                           0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
constexpr PcScan kKeypad5 = 0x4C;
// Keypad 0..9 and the decimal point.
constexpr PcScan kKeypadDigits[11] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                      0x4D, 0x47, 0x48, 0x49, 0x53};

// What one step of decoding found: `length` bytes make no key, one key, or
// (length 0) a sequence that is not complete yet.
struct Step {
  size_t length = 0;
  std::optional<HostKey> key;
};

Step Key(size_t length, PcScan scan, KeyModifiers mods = {}) {
  host::KeyPress press;
  press.scan = scan;
  press.modifiers = mods;
  return {length, host::TranslateKey(press)};
}

Step Nothing(size_t length) {
  return {length, std::nullopt};
}

// The key of the US layout that types an ASCII character, and whether with
// Shift; keys of the main block only (the keypad's * and + type them too).
struct UsKey {
  PcScan scan = 0;
  bool shift = false;
};
std::optional<UsKey> UsKeyOf(uint8_t c) {
  for (const bool shift : {false, true}) {
    for (const host::PcKeyRow& row : host::PcKeyboard()) {
      if (row.kind != host::PcKeyKind::kKey && row.kind != host::PcKeyKind::kLetter) continue;
      if (row.scan > 0xFF || row.browser_code.starts_with("Numpad")) continue;
      const pc::KeyCode word = shift ? row.shift : row.normal;
      if (word != 0 && (word & 0xFF) == c) return UsKey{row.scan, shift};
    }
  }
  return std::nullopt;
}

// A typed character (a Unicode code point) with the modifiers the sequence
// gave: as text when none make a BIOS combination of it, else the key's
// word for them.
std::optional<HostKey> CharacterKey(char32_t c, KeyModifiers mods) {
  host::KeyPress press;
  press.modifiers = mods;
  const std::optional<UsKey> us = c < 0x80 ? UsKeyOf(uint8_t(c)) : std::nullopt;
  if (us) press.scan = us->scan;
  if (c >= 'a' && c <= 'z') press.letter = char(c);
  if (c >= 'A' && c <= 'Z') press.letter = char(c + 32);
  // kitty's form of Ctrl-C: Ctrl-Break, as 03h is.
  if (mods.ctrl && !mods.alt && press.letter == 'c') return HostKey{true, pc::kBreakKey};
  // kitty reports Shift with the unshifted character: the key's word says
  // what it types then.
  const bool shifted = us && !us->shift && (mods.shift || mods.caps_lock);
  if (!mods.ctrl && !mods.alt && !shifted) {
    const uint8_t b = host::Cp437FromCodePoint(c);
    if (b == 0) return std::nullopt;
    press.text = b;
  } else if (!us) {
    return std::nullopt;
  }
  return host::TranslateKey(press);
}

// A control code: Ctrl with the key of the character 40h above it (01h is
// Ctrl-A, 1Eh Ctrl-^), except the codes that keys of their own send.
std::optional<HostKey> ControlKey(uint8_t c, uint8_t erase, KeyModifiers mods = {}) {
  if (c == 0x03 && !mods.alt) return HostKey{true, pc::kBreakKey};
  PcScan scan = 0;
  if (c == erase) {
    scan = kBackspace;
  } else if (c == 0x7F) {
    scan = kBackspace;
    mods.ctrl = true;
  } else if (c == 0x09) {
    scan = kTab;
  } else if (c == 0x0D) {
    scan = kEnter;
  } else if (c == 0x1B) {
    scan = kEscape;
  } else {
    const uint8_t shown = c | 0x40;
    const std::optional<UsKey> us = UsKeyOf(shown >= 'A' && shown <= 'Z' ? shown + 32 : shown);
    if (!us) return std::nullopt;
    host::KeyPress press;
    press.scan = us->scan;
    press.modifiers = mods;
    press.modifiers.ctrl = true;
    if (shown >= 'A' && shown <= 'Z') press.letter = char(shown + 32);
    return host::TranslateKey(press);
  }
  host::KeyPress press;
  press.scan = scan;
  press.modifiers = mods;
  return host::TranslateKey(press);
}

// The modifiers of xterm's parameter (1 + Shift 1, Alt 2, Ctrl 4, and in
// kitty's form Caps Lock 64 and Num Lock 128).
KeyModifiers Modifiers(int parameter) {
  const int m = parameter > 0 ? parameter - 1 : 0;
  KeyModifiers mods;
  mods.shift = m & 1;
  mods.alt = m & 2;
  mods.ctrl = m & 4;
  mods.caps_lock = m & 64;
  mods.num_lock = m & 128;
  return mods;
}

// One parameter of a CSI: its number and, after ':', the first
// sub-parameter (kitty's event type: 1 press, 2 repeat, 3 release).
struct Parameter {
  int number = -1;  // -1: left empty
  int sub = -1;
};

std::vector<Parameter> Parameters(std::string_view s) {
  std::vector<Parameter> out(1);
  int* field = &out.back().number;
  bool first_sub = true;
  for (const char c : s) {
    if (c == ';') {
      out.emplace_back();
      field = &out.back().number;
      first_sub = true;
    } else if (c == ':') {
      field = first_sub ? &out.back().sub : nullptr;
      first_sub = false;
    } else if (c >= '0' && c <= '9' && field) {
      *field = (*field < 0 ? 0 : *field) * 10 + (c - '0');
      if (*field > 0x10FFFF) *field = 0x10FFFF;
    }
  }
  return out;
}

// The key of a vt220 number (CSI n ~); 0 for none.
struct NumberedKey {
  int number;
  PcScan scan;
  bool shift;
};
constexpr NumberedKey kNumbered[] = {
    {1, kHome, false},
    {2, kIns, false},
    {3, kDel, false},
    {4, kEnd, false},
    {5, kPgUp, false},
    {6, kPgDn, false},
    {7, kHome, false},
    {8, kEnd, false},
    {11, kF[1], false},
    {12, kF[2], false},
    {13, kF[3], false},
    {14, kF[4], false},
    {15, kF[5], false},
    {17, kF[6], false},
    {18, kF[7], false},
    {19, kF[8], false},
    {20, kF[9], false},
    {21, kF[10], false},
    {23, kF[11], false},
    {24, kF[12], false},
    // rxvt and the Linux console: F13..F20 are Shift with F3..F10.
    {25, kF[3], true},
    {26, kF[4], true},
    {28, kF[5], true},
    {29, kF[6], true},
    {31, kF[7], true},
    {32, kF[8], true},
    {33, kF[9], true},
    {34, kF[10], true},
};

// The keys named by a final letter (CSI and SS3 alike), and rxvt's arrows
// with Shift (CSI a..d) or Ctrl (SS3 a..d).
struct FinalKey {
  char final;
  PcScan scan;
};
constexpr FinalKey kLetterKeys[] = {
    {'A', kUp},      {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
    {'E', kKeypad5}, {'P', kF[1]}, {'Q', kF[2]},  {'R', kF[3]}, {'S', kF[4]},
};
constexpr FinalKey kRxvtArrows[] = {{'a', kUp}, {'b', kDown}, {'c', kRight}, {'d', kLeft}};

PcScan FinalKeyOf(std::span<const FinalKey> keys, char final) {
  for (const FinalKey& k : keys) {
    if (k.final == final) return k.scan;
  }
  return 0;
}

// kitty's codes for keys without a character: Esc, Enter, Tab, Backspace
// and the keypad (57399 keypad 0 .. 57426 keypad Delete).
Step KittyKey(size_t length, int code, KeyModifiers mods) {
  switch (code) {
    case 27:
      return Key(length, kEscape, mods);
    case 13:
      return Key(length, kEnter, mods);
    case 9:
      return Key(length, kTab, mods);
    case 127:
      return Key(length, kBackspace, mods);
    default:
      break;
  }
  if (code >= 57399 && code <= 57409) {
    mods.num_lock = true;
    mods.shift = false;
    return Key(length, kKeypadDigits[code - 57399], mods);
  }
  constexpr PcScan kKeypadOthers[] = {E | 0x35, 0x37, 0x4A, 0x4E, E | 0x1C};  // / * - + Enter
  if (code >= 57410 && code <= 57414) return Key(length, kKeypadOthers[code - 57410], mods);
  // Keypad Left, Right, Up, Down, PgUp, PgDn, Home, End, Ins, Del: Num Lock off.
  constexpr PcScan kKeypadCursor[] = {0x4B, 0x4D, 0x48, 0x50, 0x49, 0x51, 0x47, 0x4F, 0x52, 0x53};
  if (code >= 57417 && code <= 57426) {
    mods.num_lock = false;
    mods.shift = false;
    return Key(length, kKeypadCursor[code - 57417], mods);
  }
  if (code >= 57344) return Nothing(length);  // kitty's other functional keys
  return {length, CharacterKey(char32_t(code), mods)};
}

// ESC [ at s: a CSI sequence.
Step DecodeCsi(std::string_view s) {
  size_t j = 2;
  if (j == s.size()) return Nothing(0);
  // The Linux console's F1..F5: ESC [ [ A..E.
  if (s[j] == '[') {
    if (j + 1 == s.size()) return Nothing(0);
    const char c = s[j + 1];
    if (c >= 'A' && c <= 'E') return Key(j + 2, kF[c - 'A' + 1]);
    return Nothing(j + 2);
  }
  const bool marked = s[j] >= 0x3C && s[j] <= 0x3F;
  while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
  const size_t params_end = j;
  // rxvt ends a Shift combination with '$', which the grammar takes for an
  // intermediate byte; no other key sequence has one.
  const bool rxvt_shift = !marked && j < s.size() && s[j] == '$';
  if (!rxvt_shift) {
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F) ++j;
    if (j == s.size()) return Nothing(j > kMaxSequence ? j : 0);
    if (s[j] < 0x40 || s[j] > 0x7E) return Nothing(j);  // broken off: dropped
  }
  const size_t length = j + 1;
  if (marked || j != params_end) return Nothing(length);  // mouse, answers
  const char final = s[j];
  const std::vector<Parameter> p = Parameters(s.substr(2, params_end - 2));
  const int first = p[0].number;
  KeyModifiers mods = Modifiers(p.size() > 1 ? p[1].number : 1);
  if (p.size() > 1 && p[1].sub == 3) return Nothing(length);  // kitty's release
  if (final == 'u') return first > 0 ? KittyKey(length, first, mods) : Nothing(length);
  if (final == 'Z') {
    mods.shift = true;
    return Key(length, kTab, mods);
  }
  if (const PcScan scan = FinalKeyOf(kLetterKeys, final)) return Key(length, scan, mods);
  if (const PcScan scan = FinalKeyOf(kRxvtArrows, final)) {
    mods.shift = true;
    return Key(length, scan, mods);
  }
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    mods.shift = mods.shift || final == '$' || final == '@';
    mods.ctrl = mods.ctrl || final == '^' || final == '@';
    for (const NumberedKey& k : kNumbered) {
      if (k.number != first) continue;
      mods.shift = mods.shift || k.shift;
      return Key(length, k.scan, mods);
    }
  }
  return Nothing(length);  // paste brackets, focus, keys the PC has not
}

// ESC O at s: an SS3 sequence (the cursor keys in application mode, F1..F4,
// rxvt's Ctrl with the arrows, the keypad in application mode).
Step DecodeSs3(std::string_view s) {
  size_t j = 2;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  if (j == s.size()) return Nothing(j > kMaxSequence ? j : 0);
  const size_t length = j + 1;
  KeyModifiers mods = Modifiers(j > 2 ? s[j - 1] - '0' : 1);
  const char final = s[j];
  if (const PcScan scan = FinalKeyOf(kLetterKeys, final)) return Key(length, scan, mods);
  if (const PcScan scan = FinalKeyOf(kRxvtArrows, final)) {
    mods.ctrl = true;
    return Key(length, scan, mods);
  }
  if (final >= 'p' && final <= 'y') {
    mods.num_lock = true;
    return Key(length, kKeypadDigits[final - 'p'], mods);
  }
  switch (final) {
    case 'M':
      return Key(length, E | 0x1C, mods);
    case 'j':
      return Key(length, 0x37, mods);
    case 'k':
      return Key(length, 0x4E, mods);
    case 'm':
      return Key(length, 0x4A, mods);
    case 'o':
      return Key(length, E | 0x35, mods);
    case 'n':
      mods.num_lock = true;
      return Key(length, kKeypadDigits[10], mods);
    default:
      return Nothing(length);
  }
}

// The length of the UTF-8 character that starts with `lead`; 0 for a byte
// that starts none.
size_t Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One character (a control code or UTF-8) at s, with the modifiers given.
Step DecodeCharacter(std::string_view s, uint8_t erase, KeyModifiers mods) {
  const uint8_t lead = uint8_t(s[0]);
  if (lead < 0x20 || lead == 0x7F) return {1, ControlKey(lead, erase, mods)};
  const size_t length = Utf8Length(lead);
  if (length == 0) return Nothing(1);
  if (s.size() < length) {
    // Incomplete, unless a byte already shows that it is broken.
    for (size_t i = 1; i < s.size(); ++i) {
      if ((uint8_t(s[i]) & 0xC0) != 0x80) return Nothing(i);
    }
    return Nothing(0);
  }
  const std::optional<host::Utf8Char> c = host::FirstUtf8Char(s.substr(0, length));
  if (!c) return Nothing(1);
  return {length, CharacterKey(c->code_point, mods)};
}

// One step at s. With `more` false nothing further will come, so an
// unfinished sequence is what it is now.
Step DecodeStep(std::string_view s, uint8_t erase, bool more) {
  if (s[0] != kEsc) {
    const Step step = DecodeCharacter(s, erase, {});
    return step.length == 0 && !more ? Nothing(s.size()) : step;
  }
  if (s.size() == 1) return more ? Nothing(0) : Key(1, kEscape);
  if (s[1] == kEsc) return Key(1, kEscape);
  Step step;
  if (s[1] == '[') step = DecodeCsi(s);
  if (s[1] == 'O') step = DecodeSs3(s);
  if (s[1] == '[' || s[1] == 'O') {
    if (step.length > 0 || more) return step;
  }
  // Esc before a character: Alt with that key (the terminal's Meta); when
  // the PC has no key for it, Esc and then the character.
  KeyModifiers alt;
  alt.alt = true;
  const Step after = DecodeCharacter(s.substr(1), erase, alt);
  if (after.length == 0) return more ? Nothing(0) : Key(1, kEscape);
  if (!after.key) return Key(1, kEscape);
  return {1 + after.length, after.key};
}

void Decode(KeyDecoder& decoder, std::string_view bytes, bool more, std::vector<KeyEvent>& out) {
  std::string buffer = std::move(decoder.held);
  decoder.held.clear();
  buffer.append(bytes);
  std::string_view s = buffer;
  while (!s.empty()) {
    const Step step = DecodeStep(s, decoder.erase, more);
    if (step.length == 0) {
      decoder.held = std::string(s);
      return;
    }
    if (step.key) {
      out.push_back({*step.key, true});
      out.push_back({*step.key, false});
    }
    s.remove_prefix(step.length);
  }
}

}  // namespace

void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, std::vector<KeyEvent>& out) {
  Decode(decoder, bytes, true, out);
}

void ExpireKeys(KeyDecoder& decoder, std::vector<KeyEvent>& out) {
  Decode(decoder, {}, false, out);
}

}  // namespace term
