// SPDX-License-Identifier: GPL-2.0-or-later
// The notice screen: the boxed address on the text screen, and discarding of
// waiting keys.
#include <algorithm>

#include "platform/console/box_drawing.h"
#include "umzug/umzug.h"

namespace umzug {

namespace {

constexpr char kTopLeft = con::box::kDoubleTopLeft;
constexpr char kTopRight = con::box::kDoubleTopRight;
constexpr char kBottomLeft = con::box::kDoubleBottomLeft;
constexpr char kBottomRight = con::box::kDoubleBottomRight;
constexpr char kHorizontal = con::box::kDoubleHorizontal;
constexpr char kVertical = con::box::kDoubleVertical;
// Columns here count from 1, as on the text screen, so each use as a string index subtracts 1. The
// frame spans columns 4..77 and leaves three blanks on either side of the 80.
constexpr int kFrameLeft = 4;
constexpr int kFrameRight = 77;
constexpr int kTextColumn = 7;
constexpr int kLabelColumn = 49;
constexpr std::size_t kBoxLines = 7;
constexpr int kRowsAboveBox = 6;

// Writes at most `room` characters of `text` from 1-based `column` on.
void Put(std::string& line, int column, std::string_view text, std::size_t room) {
  const std::string_view part = text.substr(0, std::min(text.size(), room));
  // Replaces exactly as many characters as it inserts, so the line keeps its 80 characters and the
  // right frame stays in column 77.
  line.replace(std::size_t(column - 1), part.size(), part);
}

std::string FrameLine(char left, char fill, char right) {
  std::string line(kNoticeWidth, ' ');
  // Fills the corner columns too, so the two corner assignments must come after this loop.
  for (int col = kFrameLeft; col <= kFrameRight; ++col) line[std::size_t(col - 1)] = fill;
  line[kFrameLeft - 1] = left;
  line[kFrameRight - 1] = right;
  return line;
}

}  // namespace

std::array<std::string, 7> NoticeLines(const AddressRecord& a) {
  std::array<std::string, kBoxLines> lines;
  lines[0] = FrameLine(kTopLeft, kHorizontal, kTopRight);
  for (std::size_t i = 1; i + 1 < kBoxLines; ++i) lines[i] = FrameLine(kVertical, ' ', kVertical);
  lines[6] = FrameLine(kBottomLeft, kHorizontal, kBottomRight);

  constexpr std::string_view kRequest =
      "Beachten Sie bitte die neue Anschrift bei Anfragen, Infos oder";
  constexpr std::string_view kOrders = "Bestellungen:";
  Put(lines[1], kTextColumn, kRequest, kRequest.size());
  Put(lines[2], kTextColumn, kOrders, kOrders.size());
  Put(lines[3], kAddressColumn, a.Name, kNameRoom);
  // A street of the full 26 characters ends in column 47, which leaves column 48 blank before the
  // label in 49..52.
  Put(lines[4], kAddressColumn, a.Street, kStreetRoom);
  Put(lines[4], kLabelColumn, "Tel.", 4);
  Put(lines[4], kPhoneColumn, a.Phone1, kPhoneRoom);
  Put(lines[5], kAddressColumn, a.Town, kTownRoom);
  Put(lines[5], kLabelColumn, "oder", 4);
  Put(lines[5], kPhoneColumn, a.Phone2, kPhoneRoom);
  return lines;
}

// Tests before each read, so ReadKeyCode is called only while a key is waiting.
void FlushKeys(con::TextConsole& console) {
  while (console.KeyWaiting()) console.ReadKeyCode();
}

void ShowNotice(con::TextConsole& console, const AddressRecord& address) {
  console.SetTextColor(15);
  console.SetTextBackground(0);
  console.ClearScreen();
  for (int i = 0; i < kRowsAboveBox; ++i) console.WriteLine();
  // Each line fills all 80 columns, so on an 80-column screen the cursor moves to the next row by
  // itself; a WriteLine here would put blank rows inside the box.
  for (const std::string& line : NoticeLines(address)) {
    // The colours are set again for each line because RestoreNormalAttribute ends every pass,
    // which also leaves the normal attribute in force after the box.
    console.SetTextColor(15);
    console.SetTextBackground(1);
    console.WriteText(line);
    console.RestoreNormalAttribute();
  }
}

}  // namespace umzug
