// SPDX-License-Identifier: GPL-2.0-or-later
// The program's DOS command tail: UTF-8 arguments as the code page 437 bytes
// the program reads, counted in those bytes.
#include "platform/host/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(CommandTail, CharactersBecomeTheirCodePage437Bytes) {
  struct Case {
    Args args;
    std::string cp437;
  };
  const Case cases[] = {
      {{}, ""},
      {{"1996"}, "1996"},
      {{"1996", "x y", ""}, "1996 x y "},
      {{"\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc\u00df"}, "\x84\x94\x81\x8E\x99\x9A\xE1"},
      {{"\u2591\u2502\u2554\u03c0\u00b0\u00a0"}, "\xB0\xB3\xC9\xE3\xF8\xFF"},
      // Control codes stay; the glyphs of control codes are those codes, as a
      // German keyboard types \u00a7 as 15h.
      {{"a\tb\x01", "\u00a7\u00b6\u263a"}, "a\tb\x01 \x15\x14\x01"},
      // Bytes that are no UTF-8 pass unchanged: a stray lead or continuation
      // byte, an overlong form, a surrogate, a sequence cut short.
      {{"\xe4\xf6\xfc", "1996\xff", "\x80", "$7C\xc3"}, "\xe4\xf6\xfc 1996\xff \x80 $7C\xc3"},
      {{"\xc0\xaf", "\xed\xa0\x80", "\xe2\x82"}, "\xc0\xaf \xed\xa0\x80 \xe2\x82"},
      {{"\xc3\xa4\xe4"}, "\x84\xe4"},
  };
  for (const Case& c : cases) {
    const host::CommandTail tail = host::MakeCommandTail(c.args);
    EXPECT_EQ(tail.error, "") << c.cp437;
    EXPECT_EQ(tail.cp437, c.cp437);
  }
}

TEST(CommandTail, ACharacterThatCodePage437LacksIsNamed) {
  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{"1996", "5\u20ac"},
       "the character '\u20ac' (U+20AC) in the program's argument '5\u20ac' is not in code page "
       "437, "
       "the character set of the DOS command line"},
      {{"\u0142\u00f3d\u017a"},
       "the character '\u0142' (U+0142) in the program's argument '\u0142\u00f3d\u017a' is not in "
       "code page 437, the character set of the DOS command line"},
      {{"x\U0001F600"},
       "the character '\U0001F600' (U+1F600) in the program's argument 'x\U0001F600' is not in "
       "code page 437, the character set of the DOS command line"},
      {{"a\u200bb"},
       "the character '\u200b' (U+200B) in the program's argument 'a\u200bb' is not in code page "
       "437, the character set of the DOS command line"},
      // The replacement character a browser makes of bytes that are no UTF-8.
      {{"\ufffd"},
       "the character '\ufffd' (U+FFFD) in the program's argument '\ufffd' is not in code page "
       "437, the character set of the DOS command line"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::MakeCommandTail(c.args).error, c.error);
}

// 126 bytes of code page 437, whatever their UTF-8 takes.
TEST(CommandTail, TheLimitCountsCodePage437Characters) {
  struct Case {
    Args args;
    size_t length;
  };
  const Case cases[] = {
      {{std::string(126, 'x')}, 126},        {{std::string(127, 'x')}, 127},
      {{Times("\u00e4", 126)}, 126},                                         // 252 bytes of UTF-8
      {{Times("\u00e4", 127)}, 127},         {{Times("\u2550", 126)}, 126},  // 378 bytes of UTF-8
      {{"1996", Times("\u00df", 121)}, 126}, {{"1996", Times("\u00df", 122)}, 127},
  };
  for (const Case& c : cases) {
    const host::CommandTail tail = host::MakeCommandTail(c.args);
    EXPECT_EQ(tail.cp437.size(), c.length);
    if (c.length <= 126) {
      EXPECT_EQ(tail.error, "") << c.length;
    } else {
      EXPECT_EQ(tail.error,
                "the program's command line has 127 characters; DOS allows at most 126");
    }
  }
}

}  // namespace
