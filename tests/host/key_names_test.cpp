// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using host::HostKey;

// Checks how key names become BIOS key codes. ParseKeyName takes a name and gives either a
// HostKey, made of a Ctrl-Break flag and a 16-bit code, or nothing. One test compares it with a
// fixed table, another derives the codes of letters, digits and F1 to F10 by arithmetic, and a
// third feeds it names it must refuse. The last two walk the published list and its groups, so
// that what is shown to users stays in step with what is parsed. The tests share no state.
TEST(KeyNames, BiosCodes) {
  struct Case {
    const char* name;
    pc::KeyCode code;
  };
  const Case cases[] = {
      {"Enter", 0x1C0D},     {"Esc", 0x011B},    {"Space", 0x3920},  {"Tab", 0x0F09},
      {"Backspace", 0x0E08}, {"a", 0x1E61},      {"A", 0x1E41},      {"q", 0x1071},
      {"Z", 0x2C5A},         {"m", 0x326D},      {"0", 0x0B30},      {"1", 0x0231},
      {"9", 0x0A39},         {"F1", 0x3B00},     {"F10", 0x4400},    {"F11", 0x8500},
      {"F12", 0x8600},       {"Up", 0x4800},     {"Down", 0x5000},   {"Left", 0x4B00},
      {"Right", 0x4D00},     {"Home", 0x4700},   {"End", 0x4F00},    {"PgUp", 0x4900},
      {"PgDn", 0x5100},      {"Ins", 0x5200},    {"Del", 0x5300},    {"Ctrl-A", 0x1E01},
      {"Ctrl-C", 0x2E03},    {"Ctrl-M", 0x320D}, {"Ctrl-Z", 0x2C1A},
  };
  for (const Case& c : cases) {
    const auto key = host::ParseKeyName(c.name);
    ASSERT_TRUE(key) << c.name;
    // Comparing the whole HostKey also proves that the Ctrl-Break flag is clear, which a look at
    // the code alone would miss.
    EXPECT_EQ(*key, (HostKey{false, c.code})) << c.name;
  }
}

TEST(KeyNames, CtrlBreakIsNotAKeyOfTheBuffer) {
  const auto key = host::ParseKeyName("Ctrl-Break");
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->ctrl_break);
}

// The low byte is the character and the high byte belongs to the key, so one key's three forms
// share it: A is 0x1E41, a is 0x1E61 and Ctrl-A is 0x1E01.
TEST(KeyNames, LettersAndDigitsFollowTheirCharacters) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    const auto upper = host::ParseKeyName(std::string(1, c));
    const auto lower = host::ParseKeyName(std::string(1, char(c - 'A' + 'a')));
    const auto ctrl = host::ParseKeyName(std::string("Ctrl-") + c);
    ASSERT_TRUE(upper && lower && ctrl) << c;
    EXPECT_EQ(upper->code & 0xFF, c);
    EXPECT_EQ(lower->code & 0xFF, c - 'A' + 'a');
    EXPECT_EQ(ctrl->code & 0xFF, c - 'A' + 1);
    EXPECT_EQ(upper->code >> 8, lower->code >> 8) << c;
    EXPECT_EQ(ctrl->code >> 8, lower->code >> 8) << c;
  }
  for (char c = '0'; c <= '9'; ++c) {
    const auto key = host::ParseKeyName(std::string(1, c));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->code & 0xFF, c);
    // The digit 0 comes after 9 in this numbering: 1 gives 2, 9 gives 0x0A and 0 gives 0x0B.
    EXPECT_EQ(key->code >> 8, c == '0' ? 0x0B : c - '1' + 2);
  }
  // The loop stops at F10 (0x4400) because F11 and F12 leave the sequence, with 0x8500 and 0x8600.
  for (int n = 1; n <= 10; ++n) {
    const auto key = host::ParseKeyName(std::string("F").append(std::to_string(n)));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->code, (0x3A + n) << 8);
  }
}

TEST(KeyNames, UnknownNames) {
  for (const char* name : {"", "enter", "ESC", "Escape", "F0", "F13", "Ctrl-a", "Ctrl-1", "Ctrl-",
                           "ctrl-A", "Alt-A", "AA", " a", "Break", "Pause"}) {
    EXPECT_FALSE(host::ParseKeyName(name)) << "[" << name << "]";
  }
}

TEST(KeyNames, ListIsCompleteAndUnique) {
  std::set<std::string> names;
  for (const host::NamedKey& k : host::KeyNames()) {
    // insert reports false in second for a name already in the set, which exposes duplicates that
    // the final size could not name.
    EXPECT_TRUE(names.insert(std::string(k.name)).second) << k.name;
    EXPECT_TRUE(host::ParseKeyName(k.name)) << k.name;
  }
  // 5 named, 52 letters, 10 digits, 12 function keys, 10 cursor keys, 26
  // control keys and Ctrl-Break.
  EXPECT_EQ(names.size(), 5u + 52 + 10 + 12 + 10 + 26 + 1);
}

// The groups that --help, the manual pages and the README show.
TEST(KeyNames, GroupsAsTheHelpListsThem) {
  std::vector<std::string> shown;
  for (const host::KeyNameGroup& g : host::KeyNameGroups()) {
    std::string text;
    for (const std::string_view name : g.names) {
      // A run holds just its two ends, so A and Z read as "A..Z".
      if (!text.empty()) text += g.run ? ".." : " ";
      text += name;
    }
    if (!g.note.empty()) text += " (" + std::string(g.note) + ")";
    shown.push_back(text);
  }
  const std::vector<std::string> expected = {"Enter Esc Space Tab Backspace",
                                             "A..Z",
                                             "a..z",
                                             "0..9",
                                             "F1..F12",
                                             "Up Down Left Right Home End PgUp PgDn Ins Del",
                                             "Ctrl-A..Ctrl-Z (Ctrl-C is an ordinary key)",
                                             "Ctrl-Break"};
  EXPECT_EQ(shown, expected);
}

}  // namespace
