// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keys: SDL's key events by physical key, with the text a layout
// made of them, as the BIOS stores them.
#include "platform/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/window/sdl_library.h"

namespace {

using host::HostKey;

// One key press as SDL reports it, with the word the BIOS would store for it. Both KeyFromSdl
// tests build their tables from it, in the order of the arguments that KeyFromSdl takes.
struct Case {
  // The physical key, whatever the layout prints on it. The high byte of the expected word follows
  // from this field, not from sym.
  SDL_Scancode scancode;
  // What the layout puts on the key without modifiers: an SDLK_ value, or a plain code point such
  // as 0xDF for the German sharp s.
  int32_t sym;
  uint16_t mod;
  const char* text;
  // Scan code in the high byte, character in the low byte, in code page 437 and not Unicode:
  // U+00FC on the key with scan code 0x1A is 0x81 there, which gives 0x1A81.
  pc::KeyCode code;
};

// The two bytes of a word come from different places. Ctrl with the German Z key shows it: the key
// sits where US keyboards have Y, so the scan code is 0x15, but the control character follows the
// symbol z (0x7A & 0x1F = 0x1A), giving 0x151A. Right Alt is told apart by the text: "a" on the A
// key is plain Alt and gives character 0, while "@" on the Q key is AltGr and gives 0x40.
TEST(SdlKeys, Mapping) {
  // What SDL reports on X11 for US, German and French layouts.
  const Case cases[] = {
      {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", 0x1E61},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", 0x1E41},
      {SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, "A", 0x1E41},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "", 0x1E01},
      {SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, "", 0x2E03},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LALT, "a", 0x1E00},  // Alt: the text does not count
      {SDL_SCANCODE_A, SDLK_a, KMOD_RALT, "a", 0x1E00},  // right Alt without AltGr
      {SDL_SCANCODE_A, SDLK_a, KMOD_RALT | KMOD_LSHIFT, "A", 0x1E00},
      {SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "!", 0x0221},
      {SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, "1", 0x0200},  // no BIOS word: scan code alone
      {SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, "", 0x0300},
      {SDL_SCANCODE_0, SDLK_0, KMOD_LALT, "0", 0x8100},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "", 0x1C0D},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, "", 0x1C0A},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, "", 0x1C0D},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "", 0x011B},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LSHIFT, " ", 0x3920},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, "", 0x0F00},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "", 0x0E08},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, "", 0x6800},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, "", 0x8600},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, "", 0x4800},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, "", 0x7300},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, "", 0x5300},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7", 0x4737},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, "", 0x4700},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, "", 0x4C00},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ",", 0x532C},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NONE, "/", 0x352F},
      // German layout
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, KMOD_NONE, "<", 0x563C},
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, KMOD_LSHIFT, ">", 0x563E},
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, KMOD_RALT, "|", 0x567C},
      {SDL_SCANCODE_MINUS, 0xDF, KMOD_NONE, "\u00DF", 0x0CE1},
      {SDL_SCANCODE_LEFTBRACKET, 0xFC, KMOD_NONE, "\u00FC", 0x1A81},
      {SDL_SCANCODE_LEFTBRACKET, 0xFC, KMOD_LSHIFT, "\u00DC", 0x1A9A},
      {SDL_SCANCODE_3, SDLK_3, KMOD_LSHIFT, "\u00A7", 0x0415},
      {SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS, KMOD_NONE, "+", 0x1B2B},
      {SDL_SCANCODE_BACKSLASH, SDLK_HASH, KMOD_NONE, "#", 0x2B23},
      {SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", 0x1040},               // AltGr
      {SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, "@", 0x1040},  // AltGr as Windows has it
      {SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\u20AC", 0x1200},          // € is not in 437
      {SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL, "", 0x151A},               // Ctrl with the Z key
      {SDL_SCANCODE_E, SDLK_e, KMOD_NONE, "\u00EA", 0x1288},          // ^ then e
      // Without text: a dead key, and keys that a dead key before them swallowed.
      {SDL_SCANCODE_GRAVE, SDLK_SCANCODE_MASK, KMOD_NONE, "", 0x2900},
      {SDL_SCANCODE_BACKSLASH, SDLK_HASH, KMOD_NONE, "", 0x2B23},
      {SDL_SCANCODE_RIGHTBRACKET, SDLK_DOLLAR, KMOD_NONE, "", 0x1B24},  // French
      {SDL_SCANCODE_N, SDLK_n, KMOD_NONE, "", 0x316E},
      {SDL_SCANCODE_N, SDLK_n, KMOD_LSHIFT, "", 0x314E},
      {SDL_SCANCODE_A, SDLK_q, KMOD_CAPS, "", 0x1E51},  // French A key
      {SDL_SCANCODE_MINUS, 0xDF, KMOD_NONE, "", 0x0CE1},
      {SDL_SCANCODE_BACKSLASH, SDLK_HASH, KMOD_LSHIFT, "", 0x2B7C},  // unknown: the US word
      // Text of more than one character does not count.
      {SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, "^q", 0x1071},
      // A key without scan code that typed something.
      {SDL_SCANCODE_UNKNOWN, 0x78, KMOD_NONE, "x", 0x0078},
      // Keys without US words: their scan code with character 0.
      {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, "", 0x5D00},
      {SDL_SCANCODE_MENU, SDLK_MENU, KMOD_NONE, "", 0x5D00},
      {SDL_SCANCODE_INTERNATIONAL4, SDLK_UNKNOWN, KMOD_NONE, "", 0x7900},  // Henkan
      {SDL_SCANCODE_INTERNATIONAL5, SDLK_UNKNOWN, KMOD_NONE, "", 0x7B00},  // Muhenkan
      {SDL_SCANCODE_INTERNATIONAL2, SDLK_UNKNOWN, KMOD_NONE, "", 0x7000},  // Hiragana/Katakana
      {SDL_SCANCODE_LANG3, SDLK_UNKNOWN, KMOD_NONE, "", 0x7000},
      {SDL_SCANCODE_AUDIOMUTE, SDLK_AUDIOMUTE, KMOD_NONE, "", 0x2000},
      {SDL_SCANCODE_MUTE, SDLK_MUTE, KMOD_LSHIFT, "", 0x2000},
      {SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, KMOD_NONE, "", 0x2200},
      {SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, KMOD_NONE, "", 0x3000},
      {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, KMOD_LCTRL, "", 0x6A00},
  };
  for (const Case& c : cases) {
    const auto key = host::KeyFromSdl(c.scancode, c.sym, c.mod, c.text);
    // This has to be an ASSERT, as the lines below dereference key. It ends the whole test at the
    // first case that gives no key, while a wrong word lets the remaining cases run.
    ASSERT_TRUE(key) << c.scancode << " " << c.text;
    // The false says that the key is not Ctrl-Break. In the message std::hex comes after the
    // scancode, so that is printed in decimal and the word in hex.
    EXPECT_EQ(*key, (HostKey{false, c.code}))
        << c.scancode << " " << c.text << " " << std::hex << key->code;
  }
}

// Ctrl turns Pause and Scroll Lock into Ctrl-Break, with either Ctrl key. Without it the same two
// keys give no key at all, so they appear again in the table of ignored keys.
TEST(SdlKeys, CtrlBreakAndIgnoredKeys) {
  const HostKey ctrl_break{true, pc::kBreakKey};
  EXPECT_EQ(host::KeyFromSdl(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, ""), ctrl_break);
  EXPECT_EQ(host::KeyFromSdl(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_RCTRL, ""), ctrl_break);
  // The code of 0 is a filler that the loop below does not read: an ignored key is an empty
  // result, not a word of 0.
  const Case ignored[] = {
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, "", 0},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, "", 0},
      {SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, "", 0},
      {SDL_SCANCODE_MODE, SDLK_MODE, KMOD_MODE, "", 0},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, "", 0},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, "", 0},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, "", 0},
      {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_NONE, "", 0},
      {SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI, "", 0},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, "", 0},
      // The machine's own keys, and keys no PC keyboard has.
      {SDL_SCANCODE_POWER, SDLK_POWER, KMOD_NONE, "", 0},
      {SDL_SCANCODE_SLEEP, SDLK_SLEEP, KMOD_NONE, "", 0},
      {SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, "", 0},
      {SDL_SCANCODE_HELP, SDLK_HELP, KMOD_NONE, "", 0},
  };
  for (const Case& c : ignored) {
    EXPECT_FALSE(host::KeyFromSdl(c.scancode, c.sym, c.mod, c.text)) << c.scancode;
  }
}

// SDL's numbers for this row have gaps, so the keys are listed by hand. The PC's run without a gap
// from 0x02 for the 1 key to 0x0E for Backspace: minus, at index 10, is 0x0C, the high byte of its
// words in Mapping.
TEST(SdlKeys, ScanCodesOfTheMainBlock) {
  // SDL's scancodes of a row of keys and the PC's, counted along the row.
  const SDL_Scancode digits[] = {SDL_SCANCODE_1,        SDL_SCANCODE_2,     SDL_SCANCODE_3,
                                 SDL_SCANCODE_4,        SDL_SCANCODE_5,     SDL_SCANCODE_6,
                                 SDL_SCANCODE_7,        SDL_SCANCODE_8,     SDL_SCANCODE_9,
                                 SDL_SCANCODE_0,        SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS,
                                 SDL_SCANCODE_BACKSPACE};
  for (size_t i = 0; i < std::size(digits); ++i) {
    EXPECT_EQ(host::PcScanFromSdl(digits[i]), 0x02 + i) << i;
  }
  EXPECT_EQ(host::PcScanFromSdl(SDL_SCANCODE_NONUSBACKSLASH), 0x56);
  // The same scan code as SDL_SCANCODE_BACKSLASH has in Mapping, so two SDL keys share one PC key
  // here.
  EXPECT_EQ(host::PcScanFromSdl(SDL_SCANCODE_NONUSHASH), 0x2B);
  // The keypad's Enter differs from Return by the kExtended flag alone. The flag does not reach
  // the BIOS word: Mapping expects 0x1C0D from both.
  EXPECT_EQ(host::PcScanFromSdl(SDL_SCANCODE_KP_ENTER), host::kExtended | 0x1C);
  // 0 stands for no scan code. It does not always mean no key: in Mapping the unknown scancode
  // with the text "x" still gives 0x0078.
  EXPECT_EQ(host::PcScanFromSdl(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(host::PcScanFromSdl(SDL_SCANCODE_F13), 0);
  // Every scan code SDL can give is a key of the PC keyboard's table.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    // The loop counts through plain integers, so it also asks for numbers that SDL has given no
    // name.
    const host::PcScan pc = host::PcScanFromSdl(s);
    if (pc != 0) {
      EXPECT_NE(host::FindPcKey(pc), nullptr) << s;
    }
  }
}

// The pairing of a key-down event with its text, on SDL's real event queue.
class SdlQueue : public ::testing::Test {
 protected:
  // SDL is loaded at run time. A machine without it skips these tests, but a library that loads
  // and then fails to start its events is a failure. The events subsystem alone is enough for a
  // queue, so no display is needed.
  void SetUp() override {
    std::string error;
    sdl_ = host::SdlLibrary::Load(error);
    if (!sdl_) GTEST_SKIP() << error;
    ASSERT_EQ(sdl_->Init(SDL_INIT_EVENTS), 0) << sdl_->GetError();
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skipped SetUp as well, when sdl_ is still null.
    if (sdl_) sdl_->Quit();
  }
  // Puts the event at the back of the queue, so the order of the calls is the order TakeSdlKey
  // meets. SDL_ADDEVENT returns the number of events stored, hence the 1. A failed ASSERT leaves
  // this helper, not the test that called it.
  void Add(SDL_Event e) { ASSERT_EQ(sdl_->PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1); }
  void AddText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The copy stops one byte short of the buffer and the event starts out zeroed, so the text
    // ends in a zero byte even if it fills the buffer.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    Add(e);
  }
  void AddType(uint32_t type) {
    SDL_Event e{};
    e.type = type;
    Add(e);
  }
  // Returns the event without queueing it: TakeSdlKey is handed a key-down that has already left
  // the queue, and looks for the text behind it.
  static SDL_KeyboardEvent Down(SDL_Scancode scancode, int32_t sym, uint16_t mod) {
    SDL_KeyboardEvent k{};
    k.type = SDL_KEYDOWN;
    k.keysym.scancode = scancode;
    k.keysym.sym = sym;
    k.keysym.mod = mod;
    return k;
  }
  // The types of the events left in the queue, in order.
  std::vector<uint32_t> Left() {
    SDL_Event e[8];
    // SDL_GETEVENT removes what it returns, so up to eight events are drained and a test can start
    // again on an empty queue. On an error n is negative and the list stays empty.
    const int n = sdl_->PeepEvents(e, 8, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<uint32_t> types;
    for (int i = 0; i < n; ++i) types.push_back(e[i].type);
    return types;
  }
  std::unique_ptr<host::SdlLibrary> sdl_;
};

// Mapping expects 0x0CE1 for this key without text too, so the word alone does not prove that the
// text was used. The queue does: the text event is gone and the key-up behind it is still there.
TEST_F(SdlQueue, TakesTheTextBehindTheKey) {
  AddText("\u00DF");
  AddType(SDL_KEYUP);
  EXPECT_EQ(host::TakeSdlKey(Down(SDL_SCANCODE_MINUS, 0xDF, KMOD_NONE), *sdl_),
            (HostKey{false, 0x0CE1}));
  EXPECT_EQ(Left(), std::vector<uint32_t>{SDL_KEYUP});
}

// An editing event does not end the search for the text, and it stays in the queue. The character
// 0x40 can only come from the "@" behind it, as the key's own symbol is q.
TEST_F(SdlQueue, PassesOverEditingEvents) {
  AddType(SDL_TEXTEDITING);
  AddText("@");
  EXPECT_EQ(host::TakeSdlKey(Down(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), *sdl_),
            (HostKey{false, 0x1040}));
  EXPECT_EQ(Left(), std::vector<uint32_t>{SDL_TEXTEDITING});
}

// Another key event ends the search, be it a key-down or a key-up. The text behind it belongs to a
// different key and must stay for that one, with the order kept.
TEST_F(SdlQueue, LeavesTextThatIsNotTheKeys) {
  SDL_Event next{};
  // SDL_Event is a union whose members all begin with the type, so this assignment makes it a
  // key-down event as well.
  next.key = Down(SDL_SCANCODE_B, SDLK_b, KMOD_NONE);
  Add(next);
  AddText("b");
  EXPECT_EQ(host::TakeSdlKey(Down(SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE), *sdl_),
            (HostKey{false, 0x3B00}));
  EXPECT_EQ(Left(), (std::vector<uint32_t>{SDL_KEYDOWN, SDL_TEXTINPUT}));

  // The second round relies on Left() having emptied the queue above. Unlike in
  // TakesTheTextBehindTheKey, the key-up comes before the text here, so F2 gets its plain word
  // 0x3C00 and "x" is not taken.
  AddType(SDL_KEYUP);
  AddText("x");
  EXPECT_EQ(host::TakeSdlKey(Down(SDL_SCANCODE_F2, SDLK_F2, KMOD_NONE), *sdl_),
            (HostKey{false, 0x3C00}));
  EXPECT_EQ(Left(), (std::vector<uint32_t>{SDL_KEYUP, SDL_TEXTINPUT}));
}

}  // namespace
