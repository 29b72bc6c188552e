// SPDX-License-Identifier: GPL-2.0-or-later
// The notice box: its seven lines, how it is written, and discarding keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/console/text_console.h"
#include "tests/support/virtual_pc.h"
#include "tests/umzug/band_model.h"
#include "umzug/umzug.h"

namespace {

using notice_test::kNominal;
using testing_support::VirtualPc;

// Checks the notice box at two levels: the seven strings that NoticeLines returns, and the screen
// after ShowNotice has written them. Both are compared with kExpected, a table built by hand from
// column counts, so the layout is not derived from the code under test. Strings are indexed from 0
// while screen rows and columns count from 1, which is why ColumnOf adds one. The FlushKeys tests
// are separate and look at the keyboard queue and the clock.
std::string Blanks(int n) {
  return std::string(std::size_t(n), ' ');
}
// Must stay above kExpected: objects at namespace scope in one file are initialised in the order
// of their definitions, and the table is built from this string.
const std::string kEdge = "\xBA";  // ║

// The seven lines at the nominal lengths, counted column by column.
const std::string kExpected[7] = {
    "   \xC9" + std::string(72, '\xCD') + "\xBB   ",
    "   " + kEdge + Blanks(2) + "Beachten Sie bitte die neue Anschrift bei Anfragen, Infos oder" +
        Blanks(8) + kEdge + "   ",
    "   " + kEdge + Blanks(2) + "Bestellungen:" + Blanks(57) + kEdge + "   ",
    "   " + kEdge + Blanks(17) + "Q. Xaver" + Blanks(47) + kEdge + "   ",
    "   " + kEdge + Blanks(17) + "Lindenstrasse 12a" + Blanks(10) + "Tel." + Blanks(2) +
        "0123/45678" + Blanks(12) + kEdge + "   ",
    "   " + kEdge + Blanks(17) + "D-12345 Musterstadt" + Blanks(8) + "oder" + Blanks(2) +
        "0171/98765" + Blanks(12) + kEdge + "   ",
    "   \xC8" + std::string(72, '\xCD') + "\xBC   ",
};

// Column (1-based) of a text in a line, or 0.
int ColumnOf(const std::string& line, std::string_view text) {
  // Finds the first occurrence only. "Beachten" is at index 6, after three blanks, the frame and
  // two blanks, which gives column 7.
  const auto at = line.find(text);
  return at == std::string::npos ? 0 : int(at) + 1;
}

TEST(NoticeLines, AreTheBoxAtTheNominalLengths) {
  const auto lines = umzug::NoticeLines(kNominal);
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(kExpected[i].size(), 80u) << "line " << i + 1;  // the table itself
    EXPECT_EQ(lines[std::size_t(i)], kExpected[i]) << "line " << i + 1;
  }
  // The columns that the layout names.
  EXPECT_EQ(ColumnOf(lines[1], "Beachten"), 7);
  // Adding the length less one gives the column of the last character: "oder" starts at 65 and
  // ends at 68.
  EXPECT_EQ(ColumnOf(lines[1], "oder") + 3, 68);
  EXPECT_EQ(ColumnOf(lines[2], "Bestellungen:") + 12, 19);
  EXPECT_EQ(ColumnOf(lines[3], "Q. Xaver") + 7, 29);
  EXPECT_EQ(ColumnOf(lines[4], "12a") + 2, 38);
  EXPECT_EQ(ColumnOf(lines[4], "Tel."), 49);
  EXPECT_EQ(ColumnOf(lines[4], "0123/45678") + 9, 64);
  EXPECT_EQ(ColumnOf(lines[5], "Musterstadt") + 10, 40);
  EXPECT_EQ(ColumnOf(lines[5], "oder"), 49);
  EXPECT_EQ(ColumnOf(lines[5], "0171/98765") + 9, 64);
}

TEST(NoticeLines, TheLongestAllowedValuesFillTheirRoom) {
  // The inside of the frame is 72 columns. The name has 17 + 55; the lines with a telephone number
  // have 17 + 26 + 7 for the label with its blanks + 22.
  const std::string name(55, 'N'), street(26, 'S'), town(26, 'T'), p1(22, '1'), p2(22, '2');
  const auto lines = umzug::NoticeLines({name, street, town, p1, p2});
  EXPECT_EQ(lines[3], "   " + kEdge + Blanks(17) + name + kEdge + "   ");
  EXPECT_EQ(lines[4], "   " + kEdge + Blanks(17) + street + " Tel.  " + p1 + kEdge + "   ");
  EXPECT_EQ(lines[5], "   " + kEdge + Blanks(17) + town + " oder  " + p2 + kEdge + "   ");
}

TEST(NoticeLines, CutsLongerValuesBeforeTheFrameAndTheLabels) {
  const std::string name(60, 'N'), street(40, 'S'), town(30, 'T'), p1(30, '1'), p2(25, '2');
  const auto lines = umzug::NoticeLines({name, street, town, p1, p2});
  EXPECT_EQ(lines[3], "   " + kEdge + Blanks(17) + std::string(55, 'N') + kEdge + "   ");
  EXPECT_EQ(lines[4], "   " + kEdge + Blanks(17) + std::string(26, 'S') + " Tel.  " +
                          std::string(22, '1') + kEdge + "   ");
  EXPECT_EQ(lines[5], "   " + kEdge + Blanks(17) + std::string(26, 'T') + " oder  " +
                          std::string(22, '2') + kEdge + "   ");
  // A value that was not cut would push the right frame out and make its line longer than 80.
  for (const auto& line : lines) EXPECT_EQ(line.size(), 80u);
}

TEST(NoticeLines, ShowTheBuildSettings) {
  const auto lines = umzug::NoticeLines();
  const umzug::AddressRecord& a = umzug::NewAddress;
  // Configured values may have any length that fits, so only their own characters are compared.
  // Index 21 is 3 + 1 + 17; the numbers start at 21 + 26 + 7 = 54.
  EXPECT_EQ(lines[3].substr(21, a.Name.size()), a.Name);
  EXPECT_EQ(lines[4].substr(21, a.Street.size()), a.Street);
  EXPECT_EQ(lines[5].substr(21, a.Town.size()), a.Town);
  EXPECT_EQ(lines[4].substr(54, a.Phone1.size()), a.Phone1);
  EXPECT_EQ(lines[5].substr(54, a.Phone2.size()), a.Phone2);
  EXPECT_EQ(lines[4].substr(47, 5), " Tel.");
  EXPECT_EQ(lines[5].substr(47, 5), " oder");
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(lines[std::size_t(i)][3], '\xBA');
    EXPECT_EQ(lines[std::size_t(i)][76], '\xBA');
  }
}

TEST(ShowNotice, WritesTheBoxFromRowSevenInWhiteOnBlue) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  // Leaves something on the screen, so that the blank rows expected below prove it was cleared.
  console.WriteText("old text");
  umzug::ShowNotice(console, kNominal);
  for (int row = 1; row <= 25; ++row) {
    const bool box = row >= 7 && row <= 13;
    if (box)
      EXPECT_EQ(pc.RowText(row), kExpected[row - 7]) << "row " << row;
    else
      EXPECT_EQ(pc.RowText(row), Blanks(80)) << "row " << row;
    for (int col = 1; col <= 80; ++col) {
      // The blue covers all 80 columns of the box rows, including the three blanks on either side
      // of the frame.
      EXPECT_EQ(pc.Attr(row, col), box ? 0x1F : 0x0F) << "row " << row << " col " << col;
    }
  }
  // A line of 80 characters fills its row and takes the cursor to the next one, so the seventh
  // line, in row 13, leaves it at the start of row 14.
  EXPECT_EQ(pc.CursorRow(), 14);
  EXPECT_EQ(pc.CursorCol(), 1);
  EXPECT_EQ(console.TextAttr(), console.NormalAttr());
}

TEST(ShowNotice, OnFortyColumnsEachLineFillsTwoRows) {
  pc::MachineConfig config;
  // Mode 1 is the text mode with 40 columns.
  config.startup_mode = 1;
  VirtualPc pc(config);
  con::TextConsole console(pc.machine);
  umzug::ShowNotice(console, kNominal);
  for (int i = 0; i < 7; ++i) {
    // Line i takes rows 7 + 2i and 8 + 2i. The last one, i = 6, ends in row 20, and the cursor is
    // left in row 21.
    EXPECT_EQ(pc.RowText(7 + 2 * i), kExpected[i].substr(0, 40)) << "line " << i + 1;
    EXPECT_EQ(pc.RowText(8 + 2 * i), kExpected[i].substr(40)) << "line " << i + 1;
  }
  EXPECT_EQ(pc.RowText(21), Blanks(40));
  EXPECT_EQ(pc.CursorRow(), 21);
  EXPECT_EQ(pc.CursorCol(), 1);
}

TEST(FlushKeys, TakesEveryWaitingKeyWithoutWaiting) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  int waits = 0;
  // The probe runs when the machine waits for a later time, so the count stays zero only if
  // neither call waits.
  pc.host.SetProbe([&](pc::Machine&, pc::Nanos) { ++waits; });
  const pc::Nanos before = pc.machine.clock.Now();
  umzug::FlushKeys(console);  // nothing waiting: returns at once
  // 0x4800 has no character code and is read as two codes, a zero and then the scan code; the
  // others are read as one.
  for (pc::KeyCode k : {0x1E61, 0x4800, 0x2E03, 0x011B}) pc.machine.keyboard.Press(k);
  umzug::FlushKeys(console);
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_EQ(pc.machine.keyboard.Count(), 0);
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(pc.machine.clock.Now(), before);
}

TEST(FlushKeys, TakesBothCodesOfAnExtendedKey) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  pc.machine.keyboard.Press(0x4B00);    // cursor left
  pc.machine.keyboard.Press(0x4D00);    // cursor right
  // Leaves the queue in the middle of a key, so FlushKeys has to take the owed scan code as well
  // as both codes of the second key.
  ASSERT_EQ(console.ReadKeyCode(), 0);  // the first code; its scan code is now owed
  umzug::FlushKeys(console);
  EXPECT_FALSE(console.KeyWaiting());
  // Nothing is left over: the next key read is a new one.
  pc.machine.keyboard.Press(0x1E61);
  // A scan code left behind would be returned here first: 4Bh reads as 'K', 4Dh as 'M'.
  EXPECT_EQ(console.ReadKeyCode(), 'a');
}

}  // namespace
