// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL-free keyboard: the BIOS's words by physical key, text to code page
// 437, the translation of key presses and the browser's key names.
#include "platform/host/key_mapping.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using host::HostKey;
using host::KeyModifiers;
using host::KeyPress;
using host::PcScan;

constexpr PcScan E = host::kExtended;

TEST(PcKeyboard, SelectedRows) {
  struct Case {
    PcScan scan;
    pc::KeyCode normal, shift, ctrl, alt;
  };
  // From the BIOS's scan code tables for the enhanced keyboard.
  const Case cases[] = {
      {0x01, 0x011B, 0x011B, 0x011B, 0x0100},      // Esc
      {0x02, 0x0231, 0x0221, 0x0000, 0x7800},      // 1 !
      {0x03, 0x0332, 0x0340, 0x0300, 0x7900},      // 2 @, Ctrl: NUL
      {0x07, 0x0736, 0x075E, 0x071E, 0x7D00},      // 6 ^, Ctrl: RS
      {0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},      // - _
      {0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},      // Backspace
      {0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500},      // Tab
      {0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},      // Enter
      {0x1E, 0x1E61, 0x1E41, 0x1E01, 0x1E00},      // A
      {0x28, 0x2827, 0x2822, 0x0000, 0x2800},      // ' "
      {0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},      // \ |
      {0x35, 0x352F, 0x353F, 0x0000, 0x3500},      // / ?
      {0x37, 0x372A, 0x372A, 0x9600, 0x3700},      // keypad *
      {0x39, 0x3920, 0x3920, 0x3920, 0x3920},      // Space
      {0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800},      // F1
      {0x44, 0x4400, 0x5D00, 0x6700, 0x7100},      // F10
      {0x47, 0x4700, 0x4737, 0x7700, 0x0000},      // keypad 7 / Home
      {0x4C, 0x4C00, 0x4C35, 0x8F00, 0x0000},      // keypad 5
      {0x53, 0x5300, 0x532E, 0x9300, 0x0000},      // keypad . / Del
      {0x56, 0x565C, 0x567C, 0x0000, 0x0000},      // the 102nd key
      {0x57, 0x8500, 0x8700, 0x8900, 0x8B00},      // F11
      {0x58, 0x8600, 0x8800, 0x8A00, 0x8C00},      // F12
      {E | 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},  // keypad Enter
      {E | 0x35, 0x352F, 0x352F, 0x9500, 0xA400},  // keypad /
      {E | 0x47, 0x4700, 0x4700, 0x7700, 0x9700},  // Home
      {E | 0x48, 0x4800, 0x4800, 0x8D00, 0x9800},  // Up
      {E | 0x51, 0x5100, 0x5100, 0x7600, 0xA100},  // PgDn
      {E | 0x53, 0x5300, 0x5300, 0x9300, 0xA300},  // Del
  };
  for (const Case& c : cases) {
    const host::PcKeyRow* row = host::FindPcKey(c.scan);
    ASSERT_NE(row, nullptr) << std::hex << c.scan;
    EXPECT_EQ(row->scan, c.scan);
    EXPECT_EQ(row->normal, c.normal) << std::hex << c.scan;
    EXPECT_EQ(row->shift, c.shift) << std::hex << c.scan;
    EXPECT_EQ(row->ctrl, c.ctrl) << std::hex << c.scan;
    EXPECT_EQ(row->alt, c.alt) << std::hex << c.scan;
  }
  for (PcScan scan : {0x00, 0x54, 0x59, 0x5F, 0xE001, 0xE04A}) {
    EXPECT_EQ(host::FindPcKey(PcScan(scan)), nullptr) << std::hex << scan;
  }
}

// The letters by the rows of the keyboard, their words by the letter pattern.
TEST(PcKeyboard, LettersFollowTheirRows) {
  struct Row {
    const char* letters;
    PcScan first;
  };
  int seen = 0;
  for (const Row& r : {Row{"qwertyuiop", 0x10}, Row{"asdfghjkl", 0x1E}, Row{"zxcvbnm", 0x2C}}) {
    for (int i = 0; r.letters[i]; ++i) {
      const char c = r.letters[i];
      const PcScan scan = PcScan(r.first + i);
      const host::PcKeyRow* row = host::FindPcKey(scan);
      ASSERT_NE(row, nullptr) << c;
      EXPECT_EQ(row->kind, host::PcKeyKind::kLetter) << c;
      EXPECT_EQ(row->normal, scan << 8 | c) << c;
      EXPECT_EQ(row->shift, scan << 8 | (c - 32)) << c;
      EXPECT_EQ(row->ctrl, scan << 8 | (c - 'a' + 1)) << c;
      EXPECT_EQ(row->alt, scan << 8) << c;
      EXPECT_EQ(row->browser_code, std::string("Key") + char(c - 32)) << c;
      ++seen;
    }
  }
  EXPECT_EQ(seen, 26);
}

// A word with a character carries the scan code of its key; browser names are unique.
TEST(PcKeyboard, WordsCarryTheirKeysScanCode) {
  std::set<std::string_view> codes;
  for (const host::PcKeyRow& row : host::PcKeyboard()) {
    const int scan = row.scan & 0xFF;
    for (pc::KeyCode word : {row.normal, row.shift, row.ctrl, row.alt}) {
      if ((word & 0xFF) != 0) {
        EXPECT_EQ(word >> 8, scan) << std::hex << row.scan << " " << word;
      }
    }
    EXPECT_TRUE(codes.insert(row.browser_code).second) << row.browser_code;
    EXPECT_EQ(host::PcScanFromBrowserCode(row.browser_code), row.scan) << row.browser_code;
  }
  // 102 keys, the three Windows keys, six keys of Japanese and Brazilian
  // keyboards, eighteen multimedia keys.
  EXPECT_EQ(host::PcKeyboard().size(), 102u + 3 + 6 + 18);
}

// Every key but a modifier, a lock key, Pause and PrintScreen is a key press
// for the program, with any modifiers: the BIOS's word, or the scan code with
// character 0.
TEST(PcKeyboard, EveryOtherKeyIsAPress) {
  using host::PcKeyKind;
  const KeyModifiers mods[] = {
      {}, {.shift = true}, {.ctrl = true}, {.alt = true}, {.caps_lock = true, .num_lock = true}};
  int presses = 0;
  for (const host::PcKeyRow& row : host::PcKeyboard()) {
    const bool counts = row.kind == PcKeyKind::kKey || row.kind == PcKeyKind::kLetter ||
                        row.kind == PcKeyKind::kKeypad;
    for (const KeyModifiers& m : mods) {
      const auto key = host::TranslateKey(KeyPress{row.scan, m, std::nullopt, 0});
      if (counts) {
        ASSERT_TRUE(key) << row.browser_code;
        EXPECT_FALSE(key->ctrl_break) << row.browser_code;
        ++presses;
      } else if (!m.ctrl) {
        EXPECT_FALSE(key) << row.browser_code;
      }
    }
  }
  // Not: eight modifiers (Shift, Ctrl, Alt and Windows keys), three lock
  // keys, Pause, PrintScreen.
  EXPECT_EQ(presses, (102 + 3 + 6 + 18 - 13) * 5);
}

TEST(PcKeyboard, BrowserCodes) {
  struct Case {
    const char* code;
    PcScan scan;
  };
  const Case cases[] = {
      {"KeyA", 0x1E},
      {"KeyZ", 0x2C},
      {"Digit1", 0x02},
      {"Digit0", 0x0B},
      {"Backquote", 0x29},
      {"Minus", 0x0C},
      {"IntlBackslash", 0x56},
      {"Enter", 0x1C},
      {"Space", 0x39},
      {"F1", 0x3B},
      {"F10", 0x44},
      {"F12", 0x58},
      {"ArrowUp", E | 0x48},
      {"Delete", E | 0x53},
      {"Numpad0", 0x52},
      {"Numpad7", 0x47},
      {"NumpadEnter", E | 0x1C},
      {"OSLeft", E | 0x5B},
      {"Pause", host::kPauseScan},
  };
  for (const Case& c : cases) EXPECT_EQ(host::PcScanFromBrowserCode(c.code), c.scan) << c.code;
  for (const char* code : {"", "keya", "Key", "F13", "Unidentified", "Digit10"}) {
    EXPECT_FALSE(host::PcScanFromBrowserCode(code)) << code;
  }
}

TEST(Cp437, FromUtf8) {
  struct Case {
    const char* text;
    uint8_t cp437;
  };
  const Case cases[] = {
      {"a", 0x61},          {"<", 0x3C}, {"|", 0x7C}, {" ", 0x20}, {"\u00E4", 0x84},  // ä
      {"\u00C4", 0x8E},                                                               // Ä
      {"\u00F6", 0x94},                                                               // ö
      {"\u00D6", 0x99},                                                               // Ö
      {"\u00FC", 0x81},                                                               // ü
      {"\u00DC", 0x9A},                                                               // Ü
      {"\u00DF", 0xE1},                                                               // ß
      {"\u00E9", 0x82},                                                               // é
      {"\u00E8", 0x8A},                                                               // è
      {"\u00E0", 0x85},                                                               // à
      {"\u00E7", 0x87},                                                               // ç
      {"\u00F9", 0x97},                                                               // ù
      {"\u00A7", 0x15},  // §, a glyph of the control codes
      {"\u00B0", 0xF8},  // °
      {"\u00B2", 0xFD},  // ²
      {"\u00B5", 0xE6},  // µ
      {"\u00A3", 0x9C},  // £
      {"\u20AC", 0x00},  // € is not in code page 437
      {"\u00B3", 0x00},  // ³ neither
      {"\u00A4", 0x00},  // ¤ neither
      {"\U0001F600", 0x00},
  };
  for (const Case& c : cases) {
    const auto b = host::Cp437FromUtf8(c.text);
    ASSERT_TRUE(b) << c.text;
    EXPECT_EQ(*b, c.cp437) << c.text;
  }
  for (const char* bad : {"", "ab", "\u00E4\u00E4", "\xC3", "\xC0\x80", "\xE0\x80\xAF",
                          "\xED\xA0\x80", "\xFF", "\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(host::Cp437FromUtf8(bad)) << bad;
  }
}

KeyPress Press(PcScan scan, KeyModifiers mods = {}, std::optional<uint8_t> text = std::nullopt,
               char letter = 0) {
  return KeyPress{scan, mods, text, letter};
}

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kCaps{.caps_lock = true};
constexpr KeyModifiers kCapsShift{.shift = true, .caps_lock = true};
constexpr KeyModifiers kNum{.num_lock = true};
constexpr KeyModifiers kNumShift{.shift = true, .num_lock = true};

TEST(PcKeyboard, Translation) {
  struct Case {
    KeyPress press;
    pc::KeyCode code;
  };
  const Case cases[] = {
      {Press(0x1E), 0x1E61},
      {Press(0x1E, kShift), 0x1E41},
      {Press(0x1E, kCaps), 0x1E41},
      {Press(0x1E, kCapsShift), 0x1E61},
      {Press(0x1E, kCtrl), 0x1E01},
      {Press(0x1E, kAlt), 0x1E00},
      {Press(0x02, kCaps), 0x0231},           // Caps Lock is for letters only
      {Press(0x15, kCtrl, {}, 'z'), 0x151A},  // the Z of a German keyboard
      {Press(0x10, kCtrl, {}, 'a'), 0x1001},  // the A of a French one
      {Press(0x56, kNone, 0x3C), 0x563C},     // < of a German keyboard
      {Press(0x56), 0x565C},                  // the US word without text
      {Press(0x56, kCtrl), 0x5600},           // no BIOS word: the scan code alone
      {Press(0x0C, kNone, 0xE1), 0x0CE1},     // ß
      {Press(0x1A, kShift, 0x9A), 0x1A9A},    // Ü
      {Press(0x12, kNone, 0x00), 0x1200},     // €, which code page 437 lacks
      {Press(0x10, kNone, 0x40), 0x1040},     // AltGr+Q, @
      {Press(0x02, kCtrl), 0x0200},
      {Press(0x03, kCtrl), 0x0300},
      {Press(0x0F, kShift), 0x0F00},
      {Press(0x1C, kCtrl), 0x1C0A},
      {Press(0x47), 0x4700},
      {Press(0x47, kNum), 0x4737},
      {Press(0x47, kNumShift), 0x4700},
      {Press(0x47, kShift), 0x4737},
      {Press(0x47, kCtrl), 0x7700},
      {Press(0x47, kAlt), 0x4700},  // Alt with a digit types by number; kept as a press
      {Press(0x4C), 0x4C00},
      {Press(0x53, kNum, 0x2C), 0x532C},  // a German keypad's decimal comma
      {Press(E | 0x48), 0x4800},
      {Press(E | 0x48, kCtrl), 0x8D00},
      {Press(E | 0x48, kAlt), 0x9800},
      {Press(E | 0x35), 0x352F},
      {Press(E | 0x1C, kAlt), 0xA600},
      {Press(0x3B, kShift), 0x5400},
      {Press(0x00, kNone, 0x78), 0x0078},  // a key without scan code that typed x
      // Keys without US words: their scan code with character 0.
      {Press(E | 0x5D), 0x5D00},  // context menu
      {Press(E | 0x5D, kShift), 0x5D00},
      {Press(0x79), 0x7900},               // Henkan
      {Press(0x7B), 0x7B00},               // Muhenkan
      {Press(0x70), 0x7000},               // Hiragana/Katakana
      {Press(0x7D), 0x7D00},               // Yen, without text from the layout
      {Press(0x7D, kNone, 0x9D), 0x7D9D},  // with it
      {Press(E | 0x20), 0x2000},           // Mute
      {Press(E | 0x22, kCtrl), 0x2200},    // Play/Pause
      {Press(E | 0x30), 0x3000},           // Volume up
      {Press(E | 0x6C, kAlt), 0x6C00},     // Mail
  };
  for (const Case& c : cases) {
    const auto key = host::TranslateKey(c.press);
    ASSERT_TRUE(key) << std::hex << c.press.scan << " " << c.code;
    EXPECT_EQ(*key, (HostKey{false, c.code})) << std::hex << c.press.scan;
  }
}

TEST(PcKeyboard, BreakAndKeysWithoutWord) {
  const HostKey ctrl_break{true, pc::kBreakKey};
  EXPECT_EQ(host::TranslateKey(Press(host::kPauseScan, kCtrl)), ctrl_break);
  EXPECT_EQ(host::TranslateKey(Press(0x46, kCtrl)), ctrl_break);
  const KeyPress ignored[] = {
      Press(host::kPauseScan), Press(0x46),     Press(0x3A), Press(0x45),     Press(0x1D),
      Press(0x2A, kCtrl),      Press(0x36),     Press(0x38), Press(E | 0x1D), Press(E | 0x38),
      Press(E | 0x37),         Press(E | 0x5B), Press(0x00), Press(0x5F),
      Press(E | 0x5E),  // Power, Sleep, Wake
      Press(E | 0x5F),         Press(E | 0x63),
  };
  for (const KeyPress& p : ignored) EXPECT_FALSE(host::TranslateKey(p)) << std::hex << p.scan;
}

TEST(BrowserKeys, Translation) {
  struct Case {
    const char* code;
    const char* key;
    bool shift, ctrl, alt;
    pc::KeyCode word;
  };
  const Case cases[] = {
      {"KeyA", "a", false, false, false, 0x1E61},
      {"KeyA", "A", true, false, false, 0x1E41},
      {"KeyA", "a", false, true, false, 0x1E01},
      {"KeyA", "a", false, false, true, 0x1E00},
      {"KeyY", "z", false, true, false, 0x151A},  // German layout
      {"KeyY", "Z", true, true, false, 0x151A},
      {"KeyQ", "@", false, true, true, 0x1040},  // AltGr as Windows reports it
      {"IntlBackslash", "<", false, false, false, 0x563C},
      {"IntlBackslash", ">", true, false, false, 0x563E},
      {"IntlBackslash", "|", false, true, true, 0x567C},
      {"Minus", "\u00DF", false, false, false, 0x0CE1},
      {"BracketLeft", "\u00FC", false, false, false, 0x1A81},
      {"Digit3", "\u00A7", true, false, false, 0x0415},
      {"KeyE", "\u20AC", false, true, true, 0x1200},
      {"Equal", "Dead", false, false, false, 0x0D00},  // a dead accent
      {"Digit1", "&", false, false, false, 0x0226},    // French layout
      {"Digit1", "1", false, true, false, 0x0200},
      {"Enter", "Enter", false, false, false, 0x1C0D},
      {"NumpadEnter", "Enter", false, true, false, 0x1C0A},
      {"Escape", "Escape", false, false, false, 0x011B},
      {"Backspace", "Backspace", false, true, false, 0x0E7F},
      {"Tab", "Tab", true, false, false, 0x0F00},
      {"Space", " ", false, false, false, 0x3920},
      {"Numpad7", "7", false, false, false, 0x4737},
      {"Numpad7", "Home", false, false, false, 0x4700},
      {"Numpad7", "Home", true, false, false, 0x4700},
      {"NumpadDecimal", ",", false, false, false, 0x532C},
      {"ArrowUp", "ArrowUp", false, false, false, 0x4800},
      {"ArrowUp", "ArrowUp", false, true, false, 0x8D00},
      {"F1", "F1", true, false, false, 0x5400},
      {"F12", "F12", false, false, true, 0x8C00},
      {"", "\u00E4", false, false, false, 0x0084},                 // no code, but a character
      {"BrowserBack", "BrowserBack", false, false, true, 0x6A00},  // no US word
  };
  for (const Case& c : cases) {
    const auto key = host::KeyFromBrowser(c.code, c.key, c.shift, c.ctrl, c.alt);
    ASSERT_TRUE(key) << c.code << " " << c.key;
    EXPECT_EQ(*key, (HostKey{false, c.word})) << c.code << " " << c.key;
  }
  EXPECT_EQ(host::KeyFromBrowser("Pause", "Pause", false, true, false),
            (HostKey{true, pc::kBreakKey}));
  EXPECT_EQ(host::KeyFromBrowser("ScrollLock", "ScrollLock", false, true, false),
            (HostKey{true, pc::kBreakKey}));
  const Case ignored[] = {
      {"Pause", "Pause", false, false, false, 0},
      {"ShiftLeft", "Shift", true, false, false, 0},
      {"AltRight", "AltGraph", false, false, false, 0},
      {"CapsLock", "CapsLock", false, false, false, 0},
      {"PrintScreen", "PrintScreen", false, false, false, 0},
      {"Power", "Power", false, false, false, 0},
      {"Sleep", "Sleep", false, false, false, 0},
      {"WakeUp", "WakeUp", false, false, false, 0},
      {"", "Unidentified", false, false, false, 0},
  };
  for (const Case& c : ignored) {
    EXPECT_FALSE(host::KeyFromBrowser(c.code, c.key, c.shift, c.ctrl, c.alt)) << c.code;
  }
}

// The keys without US words, named in .key as in .code: their scan code with
// character 0.
TEST(BrowserKeys, KeysWithoutUsWords) {
  const std::pair<const char*, pc::KeyCode> cases[] = {
      {"ContextMenu", 0x5D00},   {"Convert", 0x7900},         {"NonConvert", 0x7B00},
      {"KanaMode", 0x7000},      {"AudioVolumeMute", 0x2000}, {"VolumeMute", 0x2000},
      {"AudioVolumeUp", 0x3000}, {"MediaPlayPause", 0x2200},  {"MediaTrackNext", 0x1900},
      {"LaunchMail", 0x6C00},    {"BrowserHome", 0x3200},     {"LaunchMediaPlayer", 0x6D00},
  };
  for (const auto& [code, word] : cases) {
    EXPECT_EQ(host::KeyFromBrowser(code, code, false, false, false), (HostKey{false, word}))
        << code;
  }
}

}  // namespace
