/*
 * Turns a key, given either by name or as an SDL key symbol with its modifier bits, into the
 * 16-bit code that the BIOS keyboard buffer would hold. Both ways read constant tables and keep no
 * state, so calls may come in any order. Names are compared with one flat list. SDL symbols go
 * through fixed stages: Ctrl-Break, computed letters, the table of other keys, the keypad digits,
 * then accented letters. The first table row found for a symbol settles the result, even when that
 * result is no key at all.
 */
#include "platform/host/keys.h"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <array>

namespace host {
namespace {

// The command line's key names and their BIOS codes (scan code << 8 | character).
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {false, 0x1C0D}},     {"Esc", {false, 0x011B}},
    {"Space", {false, 0x3920}},     {"Tab", {false, 0x0F09}},
    {"Backspace", {false, 0x0E08}}, {"A", {false, 0x1E41}},
    {"B", {false, 0x3042}},         {"C", {false, 0x2E43}},
    {"D", {false, 0x2044}},         {"E", {false, 0x1245}},
    {"F", {false, 0x2146}},         {"G", {false, 0x2247}},
    {"H", {false, 0x2348}},         {"I", {false, 0x1749}},
    {"J", {false, 0x244A}},         {"K", {false, 0x254B}},
    {"L", {false, 0x264C}},         {"M", {false, 0x324D}},
    {"N", {false, 0x314E}},         {"O", {false, 0x184F}},
    {"P", {false, 0x1950}},         {"Q", {false, 0x1051}},
    {"R", {false, 0x1352}},         {"S", {false, 0x1F53}},
    {"T", {false, 0x1454}},         {"U", {false, 0x1655}},
    {"V", {false, 0x2F56}},         {"W", {false, 0x1157}},
    {"X", {false, 0x2D58}},         {"Y", {false, 0x1559}},
    {"Z", {false, 0x2C5A}},         {"a", {false, 0x1E61}},
    {"b", {false, 0x3062}},         {"c", {false, 0x2E63}},
    {"d", {false, 0x2064}},         {"e", {false, 0x1265}},
    {"f", {false, 0x2166}},         {"g", {false, 0x2267}},
    {"h", {false, 0x2368}},         {"i", {false, 0x1769}},
    {"j", {false, 0x246A}},         {"k", {false, 0x256B}},
    {"l", {false, 0x266C}},         {"m", {false, 0x326D}},
    {"n", {false, 0x316E}},         {"o", {false, 0x186F}},
    {"p", {false, 0x1970}},         {"q", {false, 0x1071}},
    {"r", {false, 0x1372}},         {"s", {false, 0x1F73}},
    {"t", {false, 0x1474}},         {"u", {false, 0x1675}},
    {"v", {false, 0x2F76}},         {"w", {false, 0x1177}},
    {"x", {false, 0x2D78}},         {"y", {false, 0x1579}},
    {"z", {false, 0x2C7A}},         {"1", {false, 0x0231}},
    {"2", {false, 0x0332}},         {"3", {false, 0x0433}},
    {"4", {false, 0x0534}},         {"5", {false, 0x0635}},
    {"6", {false, 0x0736}},         {"7", {false, 0x0837}},
    {"8", {false, 0x0938}},         {"9", {false, 0x0A39}},
    {"0", {false, 0x0B30}},         {"F1", {false, 0x3B00}},
    {"F2", {false, 0x3C00}},        {"F3", {false, 0x3D00}},
    {"F4", {false, 0x3E00}},        {"F5", {false, 0x3F00}},
    {"F6", {false, 0x4000}},        {"F7", {false, 0x4100}},
    {"F8", {false, 0x4200}},        {"F9", {false, 0x4300}},
    {"F10", {false, 0x4400}},       {"F11", {false, 0x8500}},
    {"F12", {false, 0x8600}},       {"Up", {false, 0x4800}},
    {"Down", {false, 0x5000}},      {"Left", {false, 0x4B00}},
    {"Right", {false, 0x4D00}},     {"Home", {false, 0x4700}},
    {"End", {false, 0x4F00}},       {"PgUp", {false, 0x4900}},
    {"PgDn", {false, 0x5100}},      {"Ins", {false, 0x5200}},
    {"Del", {false, 0x5300}},       {"Ctrl-A", {false, 0x1E01}},
    {"Ctrl-B", {false, 0x3002}},    {"Ctrl-C", {false, 0x2E03}},
    {"Ctrl-D", {false, 0x2004}},    {"Ctrl-E", {false, 0x1205}},
    {"Ctrl-F", {false, 0x2106}},    {"Ctrl-G", {false, 0x2207}},
    {"Ctrl-H", {false, 0x2308}},    {"Ctrl-I", {false, 0x1709}},
    {"Ctrl-J", {false, 0x240A}},    {"Ctrl-K", {false, 0x250B}},
    {"Ctrl-L", {false, 0x260C}},    {"Ctrl-M", {false, 0x320D}},
    {"Ctrl-N", {false, 0x310E}},    {"Ctrl-O", {false, 0x180F}},
    {"Ctrl-P", {false, 0x1910}},    {"Ctrl-Q", {false, 0x1011}},
    {"Ctrl-R", {false, 0x1312}},    {"Ctrl-S", {false, 0x1F13}},
    {"Ctrl-T", {false, 0x1414}},    {"Ctrl-U", {false, 0x1615}},
    {"Ctrl-V", {false, 0x2F16}},    {"Ctrl-W", {false, 0x1117}},
    {"Ctrl-X", {false, 0x2D18}},    {"Ctrl-Y", {false, 0x1519}},
    {"Ctrl-Z", {false, 0x2C1A}},    {"Ctrl-Break", {true, pc::kBreakKey}},
};

// One key of the US keyboard as INT 16h function 00h reports it: the code
// alone, with Shift, with Ctrl and with Alt; 0 where the BIOS stores nothing.
struct KeyRow {
  // SDL reports the key without its modifiers, so Shift+1 arrives as SDLK_1 and not as an
  // exclamation mark. The symbol picks the row and the modifiers pick the column.
  int32_t sdl;
  // A low byte of 0 is not the same as a code of 0: 0x3B00 is F1, a real keystroke without a
  // character, while 0x0000 means that nothing is stored.
  pc::KeyCode normal, shift, ctrl, alt;
};

// Keys whose codes do not follow the letter pattern (letters are computed).
constexpr KeyRow kKeyRows[] = {
    {SDLK_1, 0x0231, 0x0221, 0x0000, 0x7800},
    {SDLK_2, 0x0332, 0x0340, 0x0300, 0x7900},
    {SDLK_3, 0x0433, 0x0423, 0x0000, 0x7A00},
    {SDLK_4, 0x0534, 0x0524, 0x0000, 0x7B00},
    {SDLK_5, 0x0635, 0x0625, 0x0000, 0x7C00},
    {SDLK_6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {SDLK_7, 0x0837, 0x0826, 0x0000, 0x7E00},
    {SDLK_8, 0x0938, 0x092A, 0x0000, 0x7F00},
    {SDLK_9, 0x0A39, 0x0A28, 0x0000, 0x8000},
    {SDLK_0, 0x0B30, 0x0B29, 0x0000, 0x8100},
    {SDLK_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {SDLK_EQUALS, 0x0D3D, 0x0D2B, 0x0000, 0x8300},
    {SDLK_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {SDLK_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {SDLK_SEMICOLON, 0x273B, 0x273A, 0x0000, 0x2700},
    {SDLK_QUOTE, 0x2827, 0x2822, 0x0000, 0x2800},
    {SDLK_BACKQUOTE, 0x2960, 0x297E, 0x0000, 0x2900},
    {SDLK_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {SDLK_COMMA, 0x332C, 0x333C, 0x0000, 0x3300},
    {SDLK_PERIOD, 0x342E, 0x343E, 0x0000, 0x3400},
    {SDLK_SLASH, 0x352F, 0x353F, 0x0000, 0x3500},
    {SDLK_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
    {SDLK_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {SDLK_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0x0000},
    {SDLK_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDLK_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {SDLK_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDLK_F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDLK_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDLK_F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDLK_F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDLK_F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDLK_F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDLK_F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDLK_F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDLK_F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDLK_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {SDLK_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDLK_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {SDLK_HOME, 0x4700, 0x4700, 0x7700, 0x9700},
    {SDLK_UP, 0x4800, 0x4800, 0x8D00, 0x9800},
    {SDLK_PAGEUP, 0x4900, 0x4900, 0x8400, 0x9900},
    {SDLK_LEFT, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {SDLK_RIGHT, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {SDLK_END, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {SDLK_DOWN, 0x5000, 0x5000, 0x9100, 0xA000},
    {SDLK_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0xA100},
    {SDLK_INSERT, 0x5200, 0x5200, 0x9200, 0xA200},
    {SDLK_DELETE, 0x5300, 0x5300, 0x9300, 0xA300},
    {SDLK_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDLK_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDLK_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {SDLK_KP_DIVIDE, 0x352F, 0x352F, 0x9500, 0xA400},
};

// The keypad's digit keys: the digit with Num Lock, the cursor key without.
struct KeypadRow {
  // These symbols must not also stand in kKeyRows, which is searched first and would hide the row
  // here.
  int32_t sdl;
  // Digit and cursor codes share the scan code and differ in the character byte: keypad 7 is
  // 0x4737 as a digit and 0x4700 as Home. `cursor` is 0 for keypad 5, which has no cursor
  // function.
  pc::KeyCode digit, cursor, ctrl;
};
constexpr KeypadRow kKeypadRows[] = {
    {SDLK_KP_7, 0x4737, 0x4700, 0x7700},      {SDLK_KP_8, 0x4838, 0x4800, 0x8D00},
    {SDLK_KP_9, 0x4939, 0x4900, 0x8400},      {SDLK_KP_4, 0x4B34, 0x4B00, 0x7300},
    {SDLK_KP_5, 0x4C35, 0x0000, 0x8F00},      {SDLK_KP_6, 0x4D36, 0x4D00, 0x7400},
    {SDLK_KP_1, 0x4F31, 0x4F00, 0x7500},      {SDLK_KP_2, 0x5032, 0x5000, 0x9100},
    {SDLK_KP_3, 0x5133, 0x5100, 0x7600},      {SDLK_KP_0, 0x5230, 0x5200, 0x9200},
    {SDLK_KP_PERIOD, 0x532E, 0x5300, 0x9300},
};

// Scan codes of the letters a..z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Latin-1 letters of other layouts (SDL reports their code point) as code
// page 437 characters: lower case, then upper case; 0 where 437 has none.
struct Latin1Letter {
  // The lower-case code point is the search key in both cases, because SDL reports the same symbol
  // with and without Shift.
  int32_t lower;
  uint8_t lower437, upper437;
};
constexpr Latin1Letter kLatin1Letters[] = {
    {0xE4, 0x84, 0x8E}, {0xF6, 0x94, 0x99}, {0xFC, 0x81, 0x9A}, {0xDF, 0xE1, 0xE1},
    {0xE9, 0x82, 0x90}, {0xE7, 0x87, 0x80}, {0xE5, 0x86, 0x8F}, {0xE6, 0x91, 0x92},
    {0xF1, 0xA4, 0xA5}, {0xE0, 0x85, 0x00}, {0xE8, 0x8A, 0x00}, {0xF9, 0x97, 0x00},
};

// Wraps a code as an ordinary keystroke. Ctrl-Break is built by hand where it is needed, since it
// must set the flag.
HostKey Key(pc::KeyCode code) {
  return HostKey{false, code};
}

}  // namespace

// The span points into the constant table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const NamedKey> KeyNames() {
  return kNamedKeys;
}

// Compares the whole name with one row after another. "Esc" gives 0x011B, while "esc", "Escape"
// and an empty name match no row and give nothing.
std::optional<HostKey> ParseKeyName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.key;
  }
  return std::nullopt;
}

// When several modifiers are held, Alt wins over Ctrl and Ctrl over Shift, both for letters and
// for the kKeyRows table; code that reorders these tests changes what combinations such as
// Ctrl+Alt+A deliver.
std::optional<HostKey> KeyFromSdl(int32_t sym, uint16_t mod) {
  // Each of the Shift, Ctrl and Alt masks joins the bits of the left and the right key, so any
  // overlap counts as held; comparing with the full mask would demand both keys at once.
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool caps = (mod & KMOD_CAPS) != 0;
  const bool num = (mod & KMOD_NUM) != 0;

  // Neither symbol has a row in the tables, so without Ctrl both keys run through to the end and
  // give nothing.
  if (ctrl && (sym == SDLK_PAUSE || sym == SDLK_SCROLLLOCK)) return HostKey{true, pc::kBreakKey};

  // SDL's letter symbols are the lower-case ASCII codes, one unbroken range, so the distance from
  // SDLK_a serves as index into kLetterScan.
  if (sym >= SDLK_a && sym <= SDLK_z) {
    const int i = sym - SDLK_a;
    const pc::KeyCode scan = pc::KeyCode(kLetterScan[i] << 8);
    // Alt leaves the character byte 0: Alt+A is 0x1E00.
    if (alt) return Key(scan);
    // Control characters count from 1 for A. Ctrl+C has i = 2 and scan 0x2E00, which gives 0x2E03,
    // the same code as the name "Ctrl-C" in the table.
    if (ctrl) return Key(pc::KeyCode(scan | (i + 1)));
    // Shift and Caps Lock cancel each other: either one alone gives upper case, both together give
    // lower case.
    const bool upper = shift != caps;
    // The index is added to the base letter before the scan code is merged in: for C, 'A' + 2 is
    // 0x43, and with 0x2E00 that makes 0x2E43.
    return Key(pc::KeyCode(scan | ((upper ? 'A' : 'a') + i)));
  }
  // Caps Lock plays no part for these keys: with it on, SDLK_1 still gives the digit unless Shift
  // is held.
  for (const KeyRow& row : kKeyRows) {
    if (row.sdl != sym) continue;
    const pc::KeyCode code = alt ? row.alt : ctrl ? row.ctrl : shift ? row.shift : row.normal;
    // The row is the right one but this combination has no code, as for Ctrl+1, so the search ends
    // here.
    if (code == 0) return std::nullopt;
    return Key(code);
  }
  // The keypad's Enter and its four operators were found in kKeyRows already; what remains are the
  // digits and the period.
  for (const KeypadRow& row : kKeypadRows) {
    if (row.sdl != sym) continue;
    // Shift inverts Num Lock on the keypad, as on the PC.
    const pc::KeyCode code = ctrl ? row.ctrl : (num != shift) ? row.digit : row.cursor;
    // Reached by keypad 5 acting as a cursor key, that is with Num Lock off and no Shift, or with
    // both on.
    if (code == 0) return std::nullopt;
    return Key(code);
  }
  for (const Latin1Letter& l : kLatin1Letters) {
    // With Ctrl or Alt no row can match, so the loop runs out and the key gives nothing.
    if (l.lower != sym || ctrl || alt) continue;
    // The symbol 0xE4 gives 0x84, and 0x8E with Shift or Caps Lock. 0xDF has the same character in
    // both columns, so Shift does not change it.
    const uint8_t c = (shift != caps) ? l.upper437 : l.lower437;
    // Code page 437 lacks some capitals: 0xE0 has 0x85 in lower case, but with Shift there is no
    // character to deliver.
    if (c == 0) return std::nullopt;
    // The scan code byte stays 0 here, so 0xE4 is delivered as 0x0084: only the character is
    // known.
    return Key(c);
  }
  return std::nullopt;
}

}  // namespace host
