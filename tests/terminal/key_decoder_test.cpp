// SPDX-License-Identifier: GPL-2.0-or-later
// Keys from a terminal: what terminals send for each key, decoded to the
// BIOS words the window gives for the same key.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/host/key_mapping.h"
#include "platform/host/key_names.h"
#include "platform/terminal/probe.h"

namespace {

using host::HostKey;
using term::KeyDecoder;
using term::KeyEvent;

// Ctrl-Break is marked by the flag in front and not by its code alone. W makes the ordinary keys,
// with that flag false.
constexpr HostKey kBreak{true, pc::kBreakKey};

// The code is a BIOS word: the scan code in the high byte and the character in the low one. 1E61h
// is key 1Eh with 'a' (61h).
HostKey W(pc::KeyCode code) {
  return HostKey{false, code};
}

// The keys of `bytes`, with the rest given when nothing more comes; each
// press must be followed by its release.
std::vector<HostKey> Keys(const std::string& bytes, uint8_t erase = 0x7F) {
  // A new decoder for each call, so nothing held from one case reaches the next. `erase` is the
  // byte this terminal's Backspace sends.
  KeyDecoder d;
  d.erase = erase;
  std::vector<KeyEvent> events;
  term::DecodeKeys(d, bytes, events);
  // Stands for the pause after the last byte. What is still held, such as a lone Esc, is now
  // settled, so nothing may be pending afterwards.
  term::ExpireKeys(d, events);
  EXPECT_FALSE(term::KeysPending(d));
  std::vector<HostKey> keys;
  // Events come in pairs, the press at even places and its release right after. The size is tested
  // before the release is read, so a missing one fails without reading past the end.
  for (size_t i = 0; i < events.size(); i += 2) {
    EXPECT_TRUE(events[i].pressed);
    EXPECT_TRUE(i + 1 < events.size() && !events[i + 1].pressed &&
                events[i + 1].key == events[i].key)
        << "no release after the press of " << std::hex << events[i].key.code;
    keys.push_back(events[i].key);
  }
  return keys;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<HostKey> keys;
};

void Check(const std::vector<Case>& cases, uint8_t erase = 0x7F) {
  for (const Case& c : cases) {
    const std::vector<HostKey> got = Keys(c.bytes, erase);
    // The sizes must agree before the keys are compared by index. On a mismatch this leaves Check,
    // and the remaining cases of the table are not run.
    ASSERT_EQ(got.size(), c.keys.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], c.keys[i]) << c.what << " key " << i << ": " << std::hex << got[i].code
                                   << " instead of " << c.keys[i].code;
    }
  }
}

TEST(DecodeKeys, Characters) {
  // A character with no key on the US keyboard has scan code 0, as 0084h. In the broken UTF-8, C3h
  // waits for a second byte; 'a' is none, so C3h is dropped and 'a' still counts. That literal is
  // split because "\xc3a" would be read as one longer hex escape.
  Check({
      {"a", "a", {W(0x1E61)}},
      {"A", "A", {W(0x1E41)}},
      {"1 and !", "1!", {W(0x0231), W(0x0221)}},
      {"space", " ", {W(0x3920)}},
      {"* on Shift-8, not the keypad's", "*", {W(0x092A)}},
      {"+", "+", {W(0x0D2B)}},
      {"backslash and bar", "\\|", {W(0x2B5C), W(0x2B7C)}},
      {"tilde", "~", {W(0x297E)}},
      {"a umlaut: code page 437 84h", "\xc3\xa4", {W(0x0084)}},
      {"sharp s", "\xc3\x9f", {W(0x00E1)}},
      {"section sign 15h", "\xc2\xa7", {W(0x0015)}},
      {"euro sign: not in 437", "\xe2\x82\xac", {}},
      {"CJK: not in 437", "\xe6\x97\xa5", {}},
      {"broken UTF-8 is skipped",
       "\xc3"
       "a\xff"
       "b",
       {W(0x1E61), W(0x3062)}},
  });
}

TEST(DecodeKeys, ControlCodes) {
  // The low byte is the control code and the high byte the key's scan code: Ctrl-A is 1E01h. NUL
  // is built with a length, since a plain literal would end before it. The second table shows
  // `erase` swapping two meanings: the byte equal to it is Backspace, and 7Fh is then
  // Ctrl-Backspace.
  Check({
      {"Ctrl-C is Ctrl-Break", "\x03", {kBreak}},
      {"Enter", "\r", {W(0x1C0D)}},
      {"Tab", "\t", {W(0x0F09)}},
      {"Backspace (7Fh)", "\x7f", {W(0x0E08)}},
      {"08h is Ctrl-H", "\x08", {W(0x2308)}},
      {"Ctrl-A, Ctrl-Z", "\x01\x1a", {W(0x1E01), W(0x2C1A)}},
      {"Ctrl-J (LF)", "\n", {W(0x240A)}},
      {"Ctrl-@ (NUL)", std::string(1, '\0'), {W(0x0300)}},
      {"Ctrl-\\ Ctrl-] Ctrl-^ Ctrl-_",
       "\x1c\x1d\x1e\x1f",
       {W(0x2B1C), W(0x1B1D), W(0x071E), W(0x0C1F)}},
  });
  // A terminal whose Backspace sends 08h.
  Check({{"Backspace (08h)", "\x08", {W(0x0E08)}}, {"Ctrl-Backspace", "\x7f", {W(0x0E7F)}}}, 0x08);
}

TEST(DecodeKeys, SequencesOfXtermVt220RxvtAndTheConsole) {
  // Shifted arrows give the plain word, while Ctrl has words of its own: Up is 4800h either way,
  // Ctrl-Up 8D00h. In rxvt's forms a final $ means Shift and ^ means Ctrl, and a small letter is
  // Shift after CSI but Ctrl after Esc O. Keypad keys keep their own scan codes, so its 0 is 5230h
  // and not the 0 of the top row.
  Check({
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {W(0x4800), W(0x5000), W(0x4D00), W(0x4B00)}},
      {"arrows, application mode",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {W(0x4800), W(0x5000), W(0x4D00), W(0x4B00)}},
      {"Home End", "\x1b[H\x1b[F\x1bOH\x1bOF", {W(0x4700), W(0x4F00), W(0x4700), W(0x4F00)}},
      {"vt220 Home End", "\x1b[1~\x1b[4~", {W(0x4700), W(0x4F00)}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {W(0x4700), W(0x4F00)}},
      {"Ins Del PgUp PgDn",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {W(0x5200), W(0x5300), W(0x4900), W(0x5100)}},
      {"F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {W(0x3B00), W(0x3C00), W(0x3D00), W(0x3E00)}},
      {"vt220 F1..F4",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
       {W(0x3B00), W(0x3C00), W(0x3D00), W(0x3E00)}},
      {"F5..F12",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {W(0x3F00), W(0x4000), W(0x4100), W(0x4200), W(0x4300), W(0x4400), W(0x8500), W(0x8600)}},
      {"console F1 F5", "\x1b[[A\x1b[[E", {W(0x3B00), W(0x3F00)}},
      {"rxvt Shift-Up, Ctrl-Up, Ctrl-Left",
       "\x1b[a\x1bOa\x1bOd",
       {W(0x4800), W(0x8D00), W(0x7300)}},
      {"rxvt Shift-Ins, Ctrl-Del, Ctrl-F1",
       "\x1b[2$\x1b[3^\x1b[11^",
       {W(0x5200), W(0x9300), W(0x5E00)}},
      {"rxvt Shift-F3 (F13)", "\x1b[25~", {W(0x5600)}},
      {"Shift-Tab", "\x1b[Z", {W(0x0F00)}},
      {"keypad, application mode",
       "\x1bOp\x1bOy\x1bOM\x1bOj",
       {W(0x5230), W(0x4939), W(0x1C0D), W(0x372A)}},
  });
}

TEST(DecodeKeys, KittyForms) {
  // The second number is 1 plus the modifier bits (Shift 1, Alt 2, Ctrl 4), so 97;5 is 'a' with
  // Ctrl, or 1E01h. After the colon comes the kind of event: 2 a repeat, 3 a release. The decoder
  // adds a release to each press itself, so the terminal's own releases must be dropped.
  Check({
      {"Esc Enter Tab Backspace",
       "\x1b[27u\x1b[13u\x1b[9u\x1b[127u",
       {W(0x011B), W(0x1C0D), W(0x0F09), W(0x0E08)}},
      {"Ctrl-A", "\x1b[97;5u", {W(0x1E01)}},
      {"Ctrl-C is Ctrl-Break", "\x1b[99;5u", {kBreak}},
      {"Shift-A", "\x1b[97;2u", {W(0x1E41)}},
      {"a umlaut", "\x1b[228u", {W(0x0084)}},
      {"keypad 0, Left, Enter",
       "\x1b[57399u\x1b[57417u\x1b[57414u",
       {W(0x5230), W(0x4B00), W(0x1C0D)}},
      {"a release gives nothing", "\x1b[97;1:3u\x1b[1;1:3A", {}},
      {"a repeat is a press", "\x1b[1;1:2A", {W(0x4800)}},
      {"F1 with Ctrl", "\x1b[1;5P", {W(0x5E00)}},
  });
}

TEST(DecodeKeys, EscAltAndWhatIsNoKey) {
  // Esc directly before a key means Alt, which gives a word with no character: Alt-X is 2D00h. An
  // umlaut has no Alt word, so Esc and the character arrive as two keys. "\x1b[" could still
  // become a sequence, and is Alt-[ only because nothing follows. Paste brackets vanish, but the
  // text between them is typed.
  Check({
      {"a lone Esc, when nothing follows", "\x1b", {W(0x011B)}},
      {"two Esc", "\x1b\x1b", {W(0x011B), W(0x011B)}},
      {"Alt-X, Alt-1, Alt-Enter",
       "\x1bx\x1b"
       "1\x1b\r",
       {W(0x2D00), W(0x7800), W(0x1C00)}},
      {"Esc before a character the PC has no key for", "\x1b\xc3\xa4", {W(0x011B), W(0x0084)}},
      {"an unfinished CSI is Alt-[", "\x1b[", {W(0x1A00)}},
      {"paste brackets around text", "\x1b[200~hi\x1b[201~", {W(0x2368), W(0x1769)}},
      {"focus, mouse, answers", "\x1b[I\x1b[O\x1b[<0;10;5M\x1b[?62c", {}},
      {"unknown CSI", "\x1b[99~\x1b[5;5;5;5x", {}},
  });
}

TEST(DecodeKeys, AnEscWaitsForWhatFollows) {
  KeyDecoder d;
  std::vector<KeyEvent> events;
  term::DecodeKeys(d, "\x1b", events);
  // Esc alone may be the key or the start of a sequence, so no event is given until more bytes or
  // ExpireKeys decide it.
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(term::KeysPending(d));
  // The rest of the sequence comes in the next read.
  term::DecodeKeys(d, "[1;", events);
  EXPECT_TRUE(term::KeysPending(d));
  // Completes CSI 1;5A over three reads. The 5 is 1 + 4, so this is Up with Ctrl, 8D00h. The
  // release comes in the same call as the press.
  term::DecodeKeys(d, "5A", events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (KeyEvent{W(0x8D00), true}));
  EXPECT_EQ(events[1], (KeyEvent{W(0x8D00), false}));
  EXPECT_FALSE(term::KeysPending(d));
  // A partial UTF-8 character waits too.
  term::DecodeKeys(d, "\xc3", events);
  EXPECT_TRUE(term::KeysPending(d));
  // C3h BCh is U+00FC, which is 81h in code page 437. The events are added to the two already
  // there.
  term::DecodeKeys(d, "\xbc", events);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].key, W(0x0081));  // u umlaut
}

// What a terminal sends for each key the command line names, decoded, is
// the key of that name; the three control codes a terminal sends for other
// keys too are those keys (Ctrl-C is Ctrl-Break, 09h Tab, 0Dh Enter).
TEST(DecodeKeys, EveryNamedKeyAsATerminalSendsIt) {
  // The special keys by name. Single characters and Ctrl with a letter are not listed, as the loop
  // works out their bytes.
  const std::vector<std::pair<std::string, std::string>> sent = {
      {"Enter", "\r"},       {"Esc", "\x1b"},    {"Space", " "},      {"Tab", "\t"},
      {"Backspace", "\x7f"}, {"F1", "\x1bOP"},   {"F2", "\x1bOQ"},    {"F3", "\x1bOR"},
      {"F4", "\x1bOS"},      {"F5", "\x1b[15~"}, {"F6", "\x1b[17~"},  {"F7", "\x1b[18~"},
      {"F8", "\x1b[19~"},    {"F9", "\x1b[20~"}, {"F10", "\x1b[21~"}, {"F11", "\x1b[23~"},
      {"F12", "\x1b[24~"},   {"Up", "\x1b[A"},   {"Down", "\x1b[B"},  {"Left", "\x1b[D"},
      {"Right", "\x1b[C"},   {"Home", "\x1b[H"}, {"End", "\x1b[F"},   {"PgUp", "\x1b[5~"},
      {"PgDn", "\x1b[6~"},   {"Ins", "\x1b[2~"}, {"Del", "\x1b[3~"},
  };
  int checked = 0;
  for (const host::NamedKey& named : host::KeyNames()) {
    const std::string name(named.name);
    std::string bytes;
    for (const auto& [n, b] : sent) {
      if (n == name) bytes = b;
    }
    if (name.size() == 1) bytes = name;
    // A letter's control code is its place in the alphabet: 'C' - 'A' + 1 is 3. The length of 6
    // admits one character after "Ctrl-" and so keeps out Ctrl-Break.
    if (name.starts_with("Ctrl-") && name.size() == 6)
      bytes = std::string(1, char(name[5] - 'A' + 1));
    if (name == "Ctrl-Break") continue;  // no byte of its own: Ctrl-C is it
    // A name added to KeyNames with no bytes known here stops the test instead of being passed
    // over.
    ASSERT_FALSE(bytes.empty()) << name;
    std::optional<HostKey> want = host::ParseKeyName(name);
    // These three bytes cannot be told from another key's, so the key expected is not the one
    // named: Ctrl-I sends 09h, which is Tab.
    if (name == "Ctrl-C") want = kBreak;
    if (name == "Ctrl-I") want = host::ParseKeyName("Tab");
    if (name == "Ctrl-M") want = host::ParseKeyName("Enter");
    const std::vector<HostKey> got = Keys(bytes);
    ASSERT_EQ(got.size(), 1u) << name;
    EXPECT_EQ(got[0], *want) << name << ": " << std::hex << got[0].code;
    ++checked;
  }
  // Ctrl-Break is the one name skipped, hence the 1 taken off.
  EXPECT_EQ(checked, int(host::KeyNames().size()) - 1);
}

// xterm's modified cursor and function keys (CSI 1;m X, CSI n;m ~) give
// what the browser's and the window's keys give with the same modifiers.
TEST(DecodeKeys, ModifiedKeysAsTheOtherHostsGiveThem) {
  struct Named {
    const char* code;  // KeyboardEvent.code and .key
    std::string prefix;
    char final;
  };
  // The cursor keys and F1 to F4 have no number of their own. They take a 1 in its place, so that
  // the modifier can come second.
  const Named keys[] = {
      {"ArrowUp", "1", 'A'},   {"ArrowDown", "1", 'B'}, {"ArrowRight", "1", 'C'},
      {"ArrowLeft", "1", 'D'}, {"Home", "1", 'H'},      {"End", "1", 'F'},
      {"Insert", "2", '~'},    {"Delete", "3", '~'},    {"PageUp", "5", '~'},
      {"PageDown", "6", '~'},  {"F1", "1", 'P'},        {"F2", "1", 'Q'},
      {"F3", "1", 'R'},        {"F4", "1", 'S'},        {"F5", "15", '~'},
      {"F6", "17", '~'},       {"F10", "21", '~'},      {"F11", "23", '~'},
      {"F12", "24", '~'},
  };
  for (const Named& k : keys) {
    // m runs through all eight sets of modifiers, and the sequence carries m + 1. For Ctrl and
    // Shift m is 5, so Up is sent as CSI 1;6A. m = 0 sends an explicit 1, which must mean no
    // modifier.
    for (int m = 0; m < 8; ++m) {
      const bool shift = m & 1, alt = m & 2, ctrl = m & 4;
      const std::string bytes = "\x1b[" + k.prefix + ";" + std::to_string(m + 1) + k.final;
      const std::optional<HostKey> want = host::KeyFromBrowser(k.code, k.code, shift, ctrl, alt);
      const std::vector<HostKey> got = Keys(bytes);
      // Some combinations have no word on the other hosts. Then the terminal must give no key
      // either, rather than the unmodified one.
      if (!want) {
        EXPECT_TRUE(got.empty()) << k.code << " m=" << m;
        continue;
      }
      ASSERT_EQ(got.size(), 1u) << k.code << " m=" << m;
      EXPECT_EQ(got[0], *want) << k.code << " m=" << m << ": " << std::hex << got[0].code;
    }
  }
}

// Keys read in any pieces give the same keys as read whole; bytes of no
// key are dropped, nothing waits for ever.
TEST(DecodeKeys, AnyPiecesGiveTheSameKeys) {
  const std::vector<std::string> keys = {
      "a",       "Z",          "\xc3\xa4",  "\x1b[A",       "\x1bOQ",      "\x1b[15;5~",
      "\x1b[2$", "\x1b[97;5u", "\x1b[[B",   "\r",           "\x7f",        "\x1b[<0;1;1M",
      "\x1bx",   "\x03",       "\x1b[200~", "\xe2\x82\xac", "\x1b[1;1:3A", "\x1b[Z",
      "\x00",
  };
  std::mt19937 random(17);
  for (int trial = 0; trial < 300; ++trial) {
    std::string bytes;
    for (int k = 0; k < 12; ++k) bytes += keys[random() % keys.size()];
    KeyDecoder whole, pieces;
    std::vector<KeyEvent> a, b;
    term::DecodeKeys(whole, bytes, a);
    // Pieces of 1 to 5 bytes cut through sequences and UTF-8 characters alike. substr shortens the
    // last piece, and `at` may step past the end, which ends the loop.
    for (size_t at = 0; at < bytes.size();) {
      const size_t n = 1 + random() % 5;
      term::DecodeKeys(pieces, std::string_view(bytes).substr(at, n), b);
      at += n;
    }
    EXPECT_EQ(a, b) << "trial " << trial;
    // Holds without ExpireKeys because no entry in the table is an unfinished sequence or a lone
    // Esc, so the last key is always complete.
    EXPECT_FALSE(term::KeysPending(whole));
  }
}

TEST(DecodeKeys, RandomBytesNeverWaitForEver) {
  std::mt19937 random(19);
  KeyDecoder d;
  std::vector<KeyEvent> events;
  for (int i = 0; i < 20000; ++i) {
    // One byte in four is forced to be Esc, so that many sequences are begun, broken off and begun
    // again.
    const char c = char(random() % 4 == 0 ? 0x1b : random());
    term::DecodeKeys(d, std::string_view(&c, 1), events);
    // A sequence that never ends must be given up at some point, or the held bytes would grow with
    // the input.
    EXPECT_LE(d.held.size(), 40u);
  }
  term::ExpireKeys(d, events);
  EXPECT_FALSE(term::KeysPending(d));
  for (size_t i = 0; i < events.size(); i += 2) EXPECT_EQ(events[i].key, events[i + 1].key);
}

// The probe's answers and keys typed meanwhile, through the answer reader
// and the decoder: only the keys arrive.
TEST(DecodeKeys, AnswersNeverArriveAsKeys) {
  // Typed here are q, Up, PgDn and a last Esc, with four answers between them. The cell size
  // answer and PgDn both begin with CSI 6, so only the rest of the sequence tells them apart.
  const std::string bytes =
      "q\x1b_Gi=31;OK\x1b\\\x1b[A\x1b[6;19;8t\x1b[?2026;2$y\x1b[6~\x1b[?62;c\x1b";
  term::AnswerReader reader;
  KeyDecoder d;
  std::vector<KeyEvent> events;
  // One byte at a time, so each answer is cut at every place. The reader must hold back the start
  // of an answer until it knows what it is, or its bytes would reach the decoder as keys.
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string input;
    term::ReadAnswers(reader, std::string_view(bytes).substr(at, 1), input);
    term::DecodeKeys(d, input, events);
  }
  // Then nothing more: the lone Esc is the Esc key.
  std::string input;
  // The order matters: the last Esc could begin an answer, so the reader must let it go first,
  // then the decoder takes it, and only then can ExpireKeys turn it into a key.
  term::FlushAnswers(reader, input);
  term::DecodeKeys(d, input, events);
  term::ExpireKeys(d, events);
  std::vector<HostKey> keys;
  for (size_t i = 0; i < events.size(); i += 2) keys.push_back(events[i].key);
  EXPECT_EQ(keys, (std::vector<HostKey>{W(0x1071), W(0x4800), W(0x5100), W(0x011B)}));
  // The answers are not merely dropped: the reader has taken its facts from them.
  EXPECT_TRUE(reader.capabilities.kitty_graphics);
  EXPECT_EQ(reader.da1_answers, 1);
}

}  // namespace
