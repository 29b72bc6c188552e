// SPDX-License-Identifier: GPL-2.0-or-later
// The marquee's message: the three source lines and the flat MessageText.
#include <gtest/gtest.h>

#include <string>

#include "tests/umzug/band_model.h"
#include "umzug/umzug.h"

namespace {

using notice_test::kNominal;

// Checks how BuildMessage joins the three source texts into the flat MessageText and sets
// MessageLength. Positions in the message count from 1, so Text subtracts one to get the array
// index, and each test that reads the array directly does the same. Most tests build from
// kNominal, whose fixed lengths make literal positions possible; the long-value tests cover the
// cut of each line, and the last one works out its text from the configured address.
std::string Text(const umzug::UmzugState& s, int first, int count) {
  std::string t;
  for (int k = first; k < first + count; ++k) t.push_back(char(s.MessageText[std::size_t(k - 1)]));
  return t;
}

TEST(SourceLines, AreTheThreeTextsAtTheNominalLengths) {
  const auto lines = umzug::SourceLines(kNominal);
  EXPECT_EQ(lines[0],
            "\xF9\xF9\xF9 Meine Adresse hat sich ge\x84ndert \xF9\xF9\xF9"
            "                        ");
  EXPECT_EQ(lines[1],
            "Q. Xaver   Lindenstrasse 12a   D-12345 Musterstadt"
            "                       ");
  EXPECT_EQ(lines[2],
            "Telefon: 0123/45678   oder   0171/98765"
            "                       ");
  // The sizes are pinned here because every literal position further down rests on them: 63 + 73 +
  // 62 = 198.
  EXPECT_EQ(lines[0].size(), 63u);
  EXPECT_EQ(lines[1].size(), 73u);
  EXPECT_EQ(lines[2].size(), 62u);
}

TEST(BuildMessage, Has198PositionsAtTheNominalLengths) {
  umzug::UmzugState s;
  umzug::BuildMessage(s, kNominal);
  EXPECT_EQ(s.MessageLength, 198);
}

// Positions worked out by counting the texts: line 1 is 1..63, line 2 64..136,
// line 3 137..198.
struct Piece {
  // Counted from 1, as in the marquee's own positions.
  int first;
  const char* text;
};
class MessagePositions : public ::testing::TestWithParam<Piece> {};

TEST_P(MessagePositions, HoldTheText) {
  umzug::UmzugState s;
  umzug::BuildMessage(s, kNominal);
  const Piece p = GetParam();
  const std::string want = p.text;
  // Only as many positions as the piece has characters are compared, so a trailing blank in a
  // piece extends the check: "D-12345 Musterstadt " runs from 95 to 114 and includes the first
  // blank after the town.
  EXPECT_EQ(Text(s, p.first, int(want.size())), want) << "from position " << p.first;
}

INSTANTIATE_TEST_SUITE_P(
    Nominal, MessagePositions,
    ::testing::Values(Piece{1, "\xF9\xF9\xF9 M"}, Piece{5, "Meine Adresse hat sich ge"},
                      Piece{30, "\x84"}, Piece{31, "ndert \xF9\xF9\xF9 "},
                      Piece{40, "                        "},  // 24 blanks, 40..63
                      Piece{64, "Q. Xaver   L"}, Piece{75, "Lindenstrasse 12a   D"},
                      Piece{95, "D-12345 Musterstadt "},
                      Piece{114, "                       "},  // 23 blanks, 114..136
                      Piece{137, "Telefon: 0123/45678   oder   0171/98765"},
                      Piece{176, "                       "}));  // 23 blanks, 176..198

TEST(BuildMessage, BulletsAreF9AndTheUmlautIs84) {
  umzug::UmzugState s;
  umzug::BuildMessage(s, kNominal);
  for (int k : {1, 2, 3, 37, 38, 39}) EXPECT_EQ(s.MessageText[std::size_t(k - 1)], 0xF9) << k;
  EXPECT_EQ(s.MessageText[29], 0x84);
  // The count over the whole message catches a bullet in a wrong place, which the six lookups
  // above would miss.
  int bullets = 0;
  for (int k = 1; k <= s.MessageLength; ++k) bullets += s.MessageText[std::size_t(k - 1)] == 0xF9;
  EXPECT_EQ(bullets, 6);
}

TEST(BuildMessage, EndsInTheBlanksOfTheThirdLine) {
  umzug::UmzugState s;
  umzug::BuildMessage(s, kNominal);
  EXPECT_EQ(s.MessageText[174], '5');  // position 175: last digit of Phone2
  for (int k = 176; k <= 198; ++k) EXPECT_EQ(s.MessageText[std::size_t(k - 1)], ' ') << k;
}

TEST(BuildMessage, CutsEachLineToItsFirst255Characters) {
  const std::string long_name(300, 'N');
  const std::string long_phone(250, '7');
  const umzug::AddressRecord a{long_name, "S", "T", long_phone, "9"};
  umzug::UmzugState s;
  umzug::BuildMessage(s, a);
  // Line 2 is the 255 first Ns; line 3 ("Telefon: " + 250 sevens + ...) is cut
  // after 246 sevens.
  EXPECT_EQ(s.MessageLength, 63 + 255 + 255);
  EXPECT_EQ(Text(s, 64, 255), std::string(255, 'N'));
  EXPECT_EQ(Text(s, 319, 9), "Telefon: ");
  EXPECT_EQ(Text(s, 328, 246), std::string(246, '7'));
}

TEST(BuildMessage, ThreeLongLinesStayWithinTheThousandPositions) {
  const std::string v(400, 'x');
  const umzug::AddressRecord a{v, v, v, v, v};
  umzug::UmzugState s;
  umzug::BuildMessage(s, a);
  EXPECT_EQ(s.MessageLength, 63 + 255 + 255);
  EXPECT_EQ(s.MessageText[63 + 255 + 255], 0);  // nothing written beyond
}

TEST(BuildMessage, StartsAfreshEachTime) {
  umzug::UmzugState s;
  const std::string v(200, 'x');
  // This first message is the longer one, 573 positions, so a length or write position kept from
  // it would show in the second.
  umzug::BuildMessage(s, {v, v, v, v, v});
  umzug::BuildMessage(s, kNominal);
  EXPECT_EQ(s.MessageLength, 198);
  EXPECT_EQ(Text(s, 64, 8), "Q. Xaver");
}

TEST(BuildMessage, UsesTheBuildSettings) {
  umzug::UmzugState s;
  umzug::BuildMessage(s);
  const std::string want = notice_test::ExpectedMessage(umzug::NewAddress);
  // Asserted, because the comparison below reads exactly this many positions.
  ASSERT_EQ(s.MessageLength, want.size());
  EXPECT_EQ(Text(s, 1, int(want.size())), want);
}

}  // namespace
