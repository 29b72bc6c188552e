// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/key_names.h"

#include <optional>

#include "platform/host/key_mapping.h"

namespace host {
namespace {

// Short forms that keep the table below readable; an entry without a third value has nothing held.
constexpr Held S = Held::kShift;
constexpr Held C = Held::kCtrl;

// Each name's physical key, by its browser name in the keyboard table
// (key_mapping.cpp), and what is held with it: the BIOS code is the table's.
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"Enter", "Enter"}, {"Esc", "Escape"}, {"Space", "Space"},
    {"Tab", "Tab"}, {"Backspace", "Backspace"},
    {"A", "KeyA", S}, {"B", "KeyB", S}, {"C", "KeyC", S}, {"D", "KeyD", S}, {"E", "KeyE", S},
    {"F", "KeyF", S}, {"G", "KeyG", S}, {"H", "KeyH", S}, {"I", "KeyI", S}, {"J", "KeyJ", S},
    {"K", "KeyK", S}, {"L", "KeyL", S}, {"M", "KeyM", S}, {"N", "KeyN", S}, {"O", "KeyO", S},
    {"P", "KeyP", S}, {"Q", "KeyQ", S}, {"R", "KeyR", S}, {"S", "KeyS", S}, {"T", "KeyT", S},
    {"U", "KeyU", S}, {"V", "KeyV", S}, {"W", "KeyW", S}, {"X", "KeyX", S}, {"Y", "KeyY", S},
    {"Z", "KeyZ", S},
    {"a", "KeyA"}, {"b", "KeyB"}, {"c", "KeyC"}, {"d", "KeyD"}, {"e", "KeyE"}, {"f", "KeyF"},
    {"g", "KeyG"}, {"h", "KeyH"}, {"i", "KeyI"}, {"j", "KeyJ"}, {"k", "KeyK"}, {"l", "KeyL"},
    {"m", "KeyM"}, {"n", "KeyN"}, {"o", "KeyO"}, {"p", "KeyP"}, {"q", "KeyQ"}, {"r", "KeyR"},
    {"s", "KeyS"}, {"t", "KeyT"}, {"u", "KeyU"}, {"v", "KeyV"}, {"w", "KeyW"}, {"x", "KeyX"},
    {"y", "KeyY"}, {"z", "KeyZ"},
    {"0", "Digit0"}, {"1", "Digit1"}, {"2", "Digit2"}, {"3", "Digit3"}, {"4", "Digit4"},
    {"5", "Digit5"}, {"6", "Digit6"}, {"7", "Digit7"}, {"8", "Digit8"}, {"9", "Digit9"},
    {"F1", "F1"}, {"F2", "F2"}, {"F3", "F3"}, {"F4", "F4"}, {"F5", "F5"}, {"F6", "F6"},
    {"F7", "F7"}, {"F8", "F8"}, {"F9", "F9"}, {"F10", "F10"}, {"F11", "F11"}, {"F12", "F12"},
    {"Up", "ArrowUp"}, {"Down", "ArrowDown"}, {"Left", "ArrowLeft"}, {"Right", "ArrowRight"},
    {"Home", "Home"}, {"End", "End"}, {"PgUp", "PageUp"},
    {"PgDn", "PageDown"}, {"Ins", "Insert"}, {"Del", "Delete"},
    {"Ctrl-A", "KeyA", C}, {"Ctrl-B", "KeyB", C}, {"Ctrl-C", "KeyC", C}, {"Ctrl-D", "KeyD", C},
    {"Ctrl-E", "KeyE", C}, {"Ctrl-F", "KeyF", C}, {"Ctrl-G", "KeyG", C}, {"Ctrl-H", "KeyH", C},
    {"Ctrl-I", "KeyI", C}, {"Ctrl-J", "KeyJ", C}, {"Ctrl-K", "KeyK", C}, {"Ctrl-L", "KeyL", C},
    {"Ctrl-M", "KeyM", C}, {"Ctrl-N", "KeyN", C}, {"Ctrl-O", "KeyO", C}, {"Ctrl-P", "KeyP", C},
    {"Ctrl-Q", "KeyQ", C}, {"Ctrl-R", "KeyR", C}, {"Ctrl-S", "KeyS", C}, {"Ctrl-T", "KeyT", C},
    {"Ctrl-U", "KeyU", C}, {"Ctrl-V", "KeyV", C}, {"Ctrl-W", "KeyW", C}, {"Ctrl-X", "KeyX", C},
    {"Ctrl-Y", "KeyY", C}, {"Ctrl-Z", "KeyZ", C},
    {"Ctrl-Break", "Pause", C},
};
// clang-format on

// What the help says of a key beside its name.
struct KeyNote {
  // The name must be spelled as in kNamedKeys, because KeyNameGroups finds the note by comparing
  // the two.
  std::string_view name, note;
};
constexpr KeyNote kKeyNotes[] = {{"Ctrl-C", "Ctrl-C is an ordinary key"}};

// The number that a name ends in ("F12": 12), and where it starts ("F12": 1);
// nothing when the name ends in no digit.
struct Ending {
  size_t start;
  unsigned number;
};
// Steps back from the end over the digits, then reads them from left to right. "F12" gives start 1
// and number 12, "7" gives start 0 and number 7, and "Tab" gives nothing.
std::optional<Ending> NumberAtTheEnd(std::string_view name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == name.size()) return std::nullopt;
  unsigned number = 0;
  for (const char c : name.substr(start)) number = number * 10 + unsigned(c - '0');
  return Ending{start, number};
}

// Whether `b` counts on from `a`: "A" "B", "Ctrl-Y" "Ctrl-Z", "F9" "F10".
bool Follows(std::string_view a, std::string_view b) {
  const auto na = NumberAtTheEnd(a), nb = NumberAtTheEnd(b);
  // Numbers are compared as such only behind a prefix, which is what lets "F9" lead to "F10"
  // although the lengths differ. Bare digits have start 0 and go to the comparison below, where
  // "8" and "9" are neighbours as characters.
  if (na && nb && na->start > 0) {
    return a.substr(0, na->start) == b.substr(0, nb->start) && na->number + 1 == nb->number;
  }
  // Here only the last character may differ, and by exactly one. The tests for equal length and
  // for a name that is not empty come first, since the substr and back calls after them need at
  // least one character.
  return a.size() == b.size() && !a.empty() &&
         a.substr(0, a.size() - 1) == b.substr(0, b.size() - 1) && b.back() == a.back() + 1;
}

}  // namespace

std::span<const NamedKey> KeyNames() {
  return kNamedKeys;
}

// Replays the name as a key press without text, so the US table supplies the code: "A" is KeyA
// with Shift and gives 0x1E41, and "Ctrl-Break" is Pause with Ctrl and gives the break key. An
// unknown name gives nothing.
std::optional<HostKey> ParseKeyName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name != name) continue;
    KeyPress press;
    // The key must be a browser name the keyboard table knows. Otherwise the scan is 0, and
    // TranslateKey returns nothing, just as for an unknown name.
    press.scan = PcScanFromBrowserCode(k.key).value_or(0);
    press.modifiers.shift = k.held == Held::kShift;
    press.modifiers.ctrl = k.held == Held::kCtrl;
    return TranslateKey(press);
  }
  return std::nullopt;
}

// Goes through the names once, taking the longest run from each position, so the order of
// kNamedKeys decides the groups. "Enter" to "Backspace" form one group, A to Z the next, and
// "Ctrl-Break" ends up alone behind the run of Ctrl letters.
std::vector<KeyNameGroup> KeyNameGroups() {
  std::vector<KeyNameGroup> groups;
  const std::span<const NamedKey> names = KeyNames();
  for (size_t i = 0; i < names.size();) {
    size_t last = i;
    while (last + 1 < names.size() && Follows(names[last].name, names[last + 1].name)) ++last;
    // last is the index of the final name, so i + 2 means three names. A mere pair is no run: last
    // goes back to i, and the second name is looked at afresh in the next round.
    const bool run = last >= i + 2;
    if (!run) last = i;
    // A single name joins the group before it unless that is a run, which holds just two names, or
    // already has a note, which would then seem to cover the new name too.
    if (run || groups.empty() || groups.back().run || !groups.back().note.empty()) {
      groups.push_back({run, {}, {}});
    }
    KeyNameGroup& group = groups.back();
    if (run) {
      group.names = {names[i].name, names[last].name};
    } else {
      group.names.push_back(names[i].name);
    }
    // Looks at the names inside a run as well, though only its ends are stored: "Ctrl-C" lies
    // within "Ctrl-A" to "Ctrl-Z" and gives that group its note. With several matches the last one
    // stays.
    for (size_t k = i; k <= last; ++k) {
      for (const KeyNote& n : kKeyNotes) {
        if (n.name == names[k].name) group.note = n.note;
      }
    }
    i = last + 1;
  }
  return groups;
}

}  // namespace host
