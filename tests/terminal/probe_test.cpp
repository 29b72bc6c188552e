// SPDX-License-Identifier: GPL-2.0-or-later
// The probe: the queries as one write (wrapped for tmux), and the answers
// read out of what comes back, in pieces, with keys between them.
#include "platform/terminal/probe.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/terminal/passthrough_model.h"

namespace {

using term::AnswerReader;
using term::Capabilities;

TEST(ProbeQueries, OneWriteEndingWithDa1) {
  const std::string q = term::ProbeQueries(false);
  EXPECT_EQ(q,
            "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
            "\x1b[?1;1;0S\x1b[?2;1;0S\x1b[16t\x1b[?2026$p"
            "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1b[c");
  EXPECT_TRUE(q.ends_with("\x1b[c"));
}

TEST(ProbeQueries, InsideTmuxEveryQueryIsWrapped) {
  const std::string q = term::ProbeQueries(true);
  const terminal_test::Unwrapping u = terminal_test::Unwrap(q);
  EXPECT_EQ(u.error, "");
  EXPECT_EQ(u.outside, 0u);
  EXPECT_EQ(u.plain, term::ProbeQueries(false));
  EXPECT_EQ(u.wraps, 7);
  EXPECT_TRUE(q.ends_with("\x1bPtmux;\x1b\x1b[c\x1b\\"));
  EXPECT_EQ(term::TmuxPassthrough("\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
}

struct Terminal {
  const char* name;
  std::vector<std::string> answers;  // in the order the terminal sends them
  Capabilities expected;
};

Capabilities Caps(bool kitty, bool sixel, int registers, term::PixelSize max, term::PixelSize cell,
                  bool sync, bool true_colour = false) {
  Capabilities c;
  c.kitty_graphics = kitty;
  c.sixel = sixel;
  c.sixel_registers = registers;
  c.sixel_max = max;
  c.cell = cell;
  c.synchronized_output = sync;
  c.true_colour = true_colour;
  return c;
}

// Answers as terminals give them (xterm 379 as a VT340, kitty 0.26.5) and
// forms others have.
const std::vector<Terminal>& Terminals() {
  static const std::vector<Terminal> t = {
      {"xterm vt340",
       {"\x1b[?1;0;1024S", "\x1b[?2;0;720;585S", "\x1b[?2026;0$y", "\x1bP1$r0;38:2::1:2:3m\x1b\\",
        "\x1b[?63;1;2;4;6;9;15;16;22;28c"},
       Caps(false, true, 1024, {720, 585}, {}, false, true)},
      {"kitty",
       {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;19;8t", "\x1b[?2026;2$y", "\x1bP1$r38:2:1:2:3m\x1b\\",
        "\x1b[?62;c"},
       Caps(true, false, 0, {}, {8, 19}, true, true)},
      {"24-bit colour in the old form",
       {"\x1bP1$r0;38;2;1;2;3m\x1b\\", "\x1b[?62;c"},
       Caps(false, false, 0, {}, {}, false, true)},
      {"colour brought to 256",
       {"\x1bP1$r0;38;5;16m\x1b\\", "\x1b[?62;c"},
       Caps(false, false, 0, {}, {}, false)},
      {"DECRQSS not known", {"\x1bP0$r\x1b\\", "\x1b[?62;c"}, Caps(false, false, 0, {}, {}, false)},
      {"kitty refusing",
       {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", "\x1b[6;19;8t", "\x1b[?2026;1$y", "\x1b[?62;c"},
       Caps(false, false, 0, {}, {8, 19}, true)},
      {"sixel terminal",
       {"\x1b[?1;0;256S", "\x1b[?2;0;4096;4096S", "\x1b[6;20;10t", "\x1b[?2026;2$y",
        "\x1b[?62;4;22c"},
       Caps(false, true, 256, {4096, 4096}, {10, 20}, true)},
      {"VT100 with options 1;2", {"\x1b[?1;2c"}, Caps(false, false, 0, {}, {}, false)},
      {"Linux console", {"\x1b[?6c"}, Caps(false, false, 0, {}, {}, false)},
      {"failed XTSMGRAPHICS",
       {"\x1b[?1;3;0S", "\x1b[?2;3;0S", "\x1b[?2026;4$y", "\x1b[?64;4c"},
       Caps(false, true, 0, {}, {}, false)},
  };
  return t;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += p;
  return s;
}

// Reads `bytes` in pieces cut at `cuts` (ascending offsets).
std::string ReadInPieces(AnswerReader& r, const std::string& bytes,
                         const std::vector<size_t>& cuts) {
  std::string input;
  size_t at = 0;
  for (const size_t cut : cuts) {
    term::ReadAnswers(r, std::string_view(bytes).substr(at, cut - at), input);
    at = cut;
  }
  term::ReadAnswers(r, std::string_view(bytes).substr(at), input);
  return input;
}

TEST(ReadAnswers, WholeByteByByteAndAtEveryCut) {
  for (const Terminal& t : Terminals()) {
    const std::string bytes = Joined(t.answers);
    std::vector<std::vector<size_t>> ways = {{}};
    std::vector<size_t> every;
    for (size_t i = 1; i < bytes.size(); ++i) {
      every.push_back(i);
      ways.push_back({i});
    }
    ways.push_back(every);
    for (const auto& cuts : ways) {
      AnswerReader r;
      const std::string input = ReadInPieces(r, bytes, cuts);
      EXPECT_EQ(r.capabilities, t.expected) << t.name;
      EXPECT_EQ(r.da1_answers, 1) << t.name;
      EXPECT_EQ(input, "") << t.name;
      EXPECT_FALSE(term::AnswerPending(r)) << t.name;
    }
  }
}

// What keys send, each a whole key: characters, cursor and function keys in
// their CSI and SS3 forms, Ctrl-C, a paste.
const std::vector<std::string> kKeys = {
    "a",
    "\x1b[A",
    "\x1bOP",
    "\xc3\xa4",
    "\x1b[6~",
    "\x1b[1;5C",
    "\x03",
    "\x1b[15;2~",
    "\x1b[200~x\x1b[201~",
    "\x1b"
    "b",
    "\r",
    "\x1b[97;5u",
    "\x1b[[A",
};

TEST(ReadAnswers, KeysBetweenTheAnswersAreGivenBackInOrder) {
  std::mt19937 random(7);
  for (const Terminal& t : Terminals()) {
    for (int trial = 0; trial < 40; ++trial) {
      // Keys before, between and after the answers.
      std::string bytes, keys;
      for (size_t i = 0; i <= t.answers.size(); ++i) {
        const int n = int(random() % 3);
        for (int k = 0; k < n; ++k) {
          const std::string& key = kKeys[random() % kKeys.size()];
          bytes += key;
          keys += key;
        }
        if (i < t.answers.size()) bytes += t.answers[i];
      }
      std::vector<size_t> cuts;
      for (size_t i = 1; i < bytes.size(); ++i) {
        if (random() % 4 == 0) cuts.push_back(i);
      }
      AnswerReader r;
      std::string input = ReadInPieces(r, bytes, cuts);
      term::FlushAnswers(r, input);
      EXPECT_EQ(input, keys) << t.name << " trial " << trial;
      EXPECT_EQ(r.capabilities, t.expected) << t.name << " trial " << trial;
      EXPECT_EQ(r.da1_answers, 1) << t.name;
    }
  }
}

TEST(ReadAnswers, ALoneEscWaitsThenIsInput) {
  AnswerReader r;
  std::string input;
  term::ReadAnswers(r, "x\x1b", input);
  EXPECT_EQ(input, "x");
  EXPECT_TRUE(term::AnswerPending(r));
  term::FlushAnswers(r, input);
  EXPECT_EQ(input, "x\x1b");
  EXPECT_FALSE(term::AnswerPending(r));
  // The start of a cursor key, waiting: its rest shows it is a key.
  term::ReadAnswers(r, "\x1b[1;", input);
  EXPECT_TRUE(term::AnswerPending(r));
  term::ReadAnswers(r, "5A", input);
  EXPECT_EQ(input, "x\x1b\x1b[1;5A");
}

TEST(ReadAnswers, GarbageIsNeverAnAnswerAndLosesNoKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string input;  // what goes on as input
  };
  const std::string long_body(600, 'x');
  const Case cases[] = {
      // No Esc at all: every byte is input.
      {"plain bytes", "\x01\x7f\xff\xfe garbage ;?62c", "\x01\x7f\xff\xfe garbage ;?62c"},
      // A kitty answer that never ends: given up on, all input.
      {"endless kitty answer", "\x1b_Gi=31;OK" + long_body, "\x1b_Gi=31;OK" + long_body},
      // A broken answer (a control byte inside): its bytes go on as input.
      {"broken DA1",
       "\x1b[?62;\x01"
       "c",
       "\x1b[?62;\x01"
       "c"},
      // Answers to questions not asked (DA2, kitty keyboard flags): dropped.
      {"unasked answers",
       "\x1b[>1;10;0c\x1b[?0u"
       "k",
       "k"},
      // Another program's kitty answer.
      {"other image id",
       "\x1b_Gi=5;OK\x1b\\"
       "k",
       "k"},
      // APC that is not kitty's, and Alt-_ : input.
      {"Alt-_", "\x1b_x", "\x1b_x"},
      // Alt-P, and a DECRQSS answer that never ends: input.
      {"Alt-P", "\x1bPx", "\x1bPx"},
      {"endless status answer", "\x1bP1$r" + long_body, "\x1bP1$r" + long_body},
  };
  for (const Case& c : cases) {
    AnswerReader r;
    std::string input;
    term::ReadAnswers(r, c.bytes, input);
    term::FlushAnswers(r, input);
    EXPECT_EQ(input, c.input) << c.name;
    EXPECT_EQ(r.capabilities, Capabilities{}) << c.name;
    EXPECT_EQ(r.da1_answers, 0) << c.name;
  }
}

TEST(ReadAnswers, RandomBytesWithoutEscAreAllInput) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 200; ++trial) {
    std::string bytes;
    for (int i = 0; i < 64; ++i) {
      char c = char(random() % 256);
      if (c == '\x1b') c = 'e';
      bytes += c;
    }
    AnswerReader r;
    std::string input;
    term::ReadAnswers(r, bytes, input);
    EXPECT_EQ(input, bytes);
    EXPECT_FALSE(term::AnswerPending(r));
  }
}

TEST(ReadAnswers, EachAcknowledgementCounts) {
  AnswerReader r;
  std::string input;
  term::ReadAnswers(r,
                    "\x1b[?62;c"
                    "q"
                    "\x1b[?62;c",
                    input);
  term::ReadAnswers(r, "\x1b[?6", input);
  EXPECT_EQ(r.da1_answers, 2);
  term::ReadAnswers(r, "2;c", input);
  EXPECT_EQ(r.da1_answers, 3);
  EXPECT_EQ(input, "q");
}

}  // namespace
