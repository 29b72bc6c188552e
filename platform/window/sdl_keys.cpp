// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/sdl_keys.h"

#include <string>

#include "platform/host/cp437.h"
#include "platform/window/sdl_library.h"

namespace host {
namespace {

constexpr PcScan E = kExtended;

struct SdlScanRow {
  SDL_Scancode sdl;
  PcScan pc;
};

// SDL's scancodes are the USB keyboard usages; the PC's by key position.
constexpr SdlScanRow kSdlScans[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    // The key left of Enter on ISO keyboards (# on a German one): where the
    // US keyboard has backslash.
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_KP_COMMA, 0x7E},
    {SDL_SCANCODE_KP_ENTER, E | 0x1C},
    {SDL_SCANCODE_RCTRL, E | 0x1D},
    {SDL_SCANCODE_KP_DIVIDE, E | 0x35},
    {SDL_SCANCODE_PRINTSCREEN, E | 0x37},
    {SDL_SCANCODE_SYSREQ, E | 0x37},
    {SDL_SCANCODE_RALT, E | 0x38},
    // AltGr where the window system reports it as a key of its own.
    {SDL_SCANCODE_MODE, E | 0x38},
    {SDL_SCANCODE_HOME, E | 0x47},
    {SDL_SCANCODE_UP, E | 0x48},
    {SDL_SCANCODE_PAGEUP, E | 0x49},
    {SDL_SCANCODE_LEFT, E | 0x4B},
    {SDL_SCANCODE_RIGHT, E | 0x4D},
    {SDL_SCANCODE_END, E | 0x4F},
    {SDL_SCANCODE_DOWN, E | 0x50},
    {SDL_SCANCODE_PAGEDOWN, E | 0x51},
    {SDL_SCANCODE_INSERT, E | 0x52},
    {SDL_SCANCODE_DELETE, E | 0x53},
    {SDL_SCANCODE_LGUI, E | 0x5B},
    {SDL_SCANCODE_RGUI, E | 0x5C},
    {SDL_SCANCODE_APPLICATION, E | 0x5D},
    {SDL_SCANCODE_MENU, E | 0x5D},
    // Japanese keys as some window systems report them.
    {SDL_SCANCODE_LANG3, 0x70},
    {SDL_SCANCODE_LANG4, 0x70},
    // The multimedia keys.
    {SDL_SCANCODE_AUDIOPREV, E | 0x10},
    {SDL_SCANCODE_AUDIONEXT, E | 0x19},
    {SDL_SCANCODE_MUTE, E | 0x20},
    {SDL_SCANCODE_AUDIOMUTE, E | 0x20},
    {SDL_SCANCODE_CALCULATOR, E | 0x21},
    {SDL_SCANCODE_AUDIOPLAY, E | 0x22},
    {SDL_SCANCODE_AUDIOSTOP, E | 0x24},
    {SDL_SCANCODE_VOLUMEDOWN, E | 0x2E},
    {SDL_SCANCODE_VOLUMEUP, E | 0x30},
    {SDL_SCANCODE_AC_HOME, E | 0x32},
    {SDL_SCANCODE_WWW, E | 0x32},
    {SDL_SCANCODE_AC_SEARCH, E | 0x65},
    {SDL_SCANCODE_AC_BOOKMARKS, E | 0x66},
    {SDL_SCANCODE_AC_REFRESH, E | 0x67},
    {SDL_SCANCODE_AC_STOP, E | 0x68},
    {SDL_SCANCODE_AC_FORWARD, E | 0x69},
    {SDL_SCANCODE_AC_BACK, E | 0x6A},
    {SDL_SCANCODE_COMPUTER, E | 0x6B},
    {SDL_SCANCODE_MAIL, E | 0x6C},
    {SDL_SCANCODE_MEDIASELECT, E | 0x6D},
    {SDL_SCANCODE_PAUSE, kPauseScan},
};

// ASCII letters compare without case: a key's symbol is its unshifted one.
uint8_t Folded(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
}

// The code page 437 byte of a key symbol that is a printable character.
std::optional<uint8_t> SymbolCharacter(int32_t sym) {
  if (sym < 0x20 || sym == 0x7F || sym > 0x10FFFF) return std::nullopt;
  return Cp437FromCodePoint(char32_t(sym));
}

// The text event right behind a key-down event (input methods may put
// editing events between), taken from the queue; empty when there is none.
std::string TakeText(const SdlLibrary& sdl) {
  SDL_Event ahead[4];
  const int n = sdl.PeepEvents(ahead, 4, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int i = 0; i < n; ++i) {
    if (ahead[i].type == SDL_TEXTEDITING) continue;
    if (ahead[i].type != SDL_TEXTINPUT) break;
    SDL_Event text;
    if (sdl.PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1) break;
    return text.text.text;
  }
  return "";
}

}  // namespace

PcScan PcScanFromSdl(int sdl_scancode) {
  for (const SdlScanRow& row : kSdlScans) {
    if (row.sdl == sdl_scancode) return row.pc;
  }
  return 0;
}

std::optional<HostKey> KeyFromSdl(int sdl_scancode, int32_t sym, uint16_t mod,
                                  std::string_view text) {
  KeyPress press;
  press.scan = PcScanFromSdl(sdl_scancode);
  KeyModifiers& m = press.modifiers;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.caps_lock = (mod & KMOD_CAPS) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  if (sym >= 'a' && sym <= 'z') press.letter = char(sym);

  const std::optional<uint8_t> typed = Cp437FromUtf8(text);
  const std::optional<uint8_t> own = SymbolCharacter(sym);
  const bool left_alt = (mod & KMOD_LALT) != 0;
  const bool right_alt = (mod & KMOD_RALT) != 0;
  if (typed && !left_alt) {
    if (right_alt) {
      if (!own || Folded(*typed) != Folded(*own)) press.text = typed;
    } else if (!m.ctrl) {
      press.text = typed;
    }
  }

  // No text, though the key is one that types: after a dead key that did not
  // combine with it, or the dead key itself. The layout's own symbol stands
  // in where it is certain (unshifted, or a letter); a key without one (a
  // dead key) gives its scan code alone.
  const PcKeyRow* row = FindPcKey(press.scan);
  const bool typing = row && (row->kind == PcKeyKind::kKey || row->kind == PcKeyKind::kLetter) &&
                      (row->normal & 0xFF) >= 0x20;
  if (text.empty() && typing && !m.ctrl && !m.alt) {
    if (own && press.letter) {
      press.text = m.shift != m.caps_lock ? uint8_t(*own - 32) : *own;
    } else if (own && !m.shift) {
      press.text = own;
    } else if (sym == SDLK_UNKNOWN || sym == SDLK_SCANCODE_MASK) {
      press.text = uint8_t{0};
    }
  }
  return TranslateKey(press);
}

std::optional<HostKey> TakeSdlKey(const SDL_KeyboardEvent& key_down, const SdlLibrary& sdl) {
  const std::string text = TakeText(sdl);
  return KeyFromSdl(key_down.keysym.scancode, key_down.keysym.sym, key_down.keysym.mod, text);
}

}  // namespace host
