// SPDX-License-Identifier: GPL-2.0-or-later
// The closing info box: nine framed rows written in text mode while the
// screen is black, then faded in.
#include "tika/info_box.h"

#include <string_view>

#include "platform/console/box_drawing.h"
#include "tika/palette.h"
#include "tika/settings.h"

namespace tika {

namespace {

constexpr size_t kRowWidth = 78;
using Row = std::array<char, kRowWidth>;

// Code page 437 frame characters.
using namespace con::box;

// Screen columns (1-based) of the frame and the cells.
constexpr size_t kLeftEdge = 3;
constexpr size_t kDivider = 34;
constexpr size_t kRightEdge = 76;
constexpr size_t kLeftCell = 4;  // columns 4..33
constexpr size_t kLeftCellWidth = 30;
constexpr size_t kRightCellText = 37;  // two blanks after the divider
constexpr size_t kTermsColumn = 39;

constexpr std::string_view kMakerNotice = settings::kMakerNotice;
constexpr std::string_view kTermsWord = settings::kTermsWord;
static_assert(kMakerNotice.size() <= kLeftCellWidth, "the maker's notice fills the left cell");
static_assert(kTermsColumn + kTermsWord.size() - 1 <= kRightEdge - 1,
              "the terms word ends at column 75 at the latest");

constexpr Row BlankRow() {
  Row row{};
  for (char& c : row) c = ' ';
  return row;
}

constexpr void Put(Row& row, size_t column, char c) {
  row[column - 1] = c;
}

constexpr void Put(Row& row, size_t column, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) row[column - 1 + i] = text[i];
}

constexpr void Fill(Row& row, size_t first, size_t last, char c) {
  for (size_t column = first; column <= last; ++column) Put(row, column, c);
}

// A text centred in the left cell: an odd leftover column falls to the right.
constexpr void PutInLeftCell(Row& row, std::string_view text) {
  Put(row, kLeftCell + (kLeftCellWidth - text.size()) / 2, text);
}

// Rows 2..6: the outer edges and the divider.
constexpr Row CellRow() {
  Row row = BlankRow();
  Put(row, kLeftEdge, kDoubleVertical);
  Put(row, kDivider, kSingleVertical);
  Put(row, kRightEdge, kDoubleVertical);
  return row;
}

// A frame row from edge to edge with a junction in the divider column.
constexpr Row RuleRow(char left, char fill, char junction, char right) {
  Row row = BlankRow();
  Put(row, kLeftEdge, left);
  Fill(row, kLeftEdge + 1, kRightEdge - 1, fill);
  Put(row, kDivider, junction);
  Put(row, kRightEdge, right);
  return row;
}

constexpr std::array<Row, 9> BuildRows() {
  std::array<Row, 9> rows{};
  rows[0] = RuleRow(kDoubleTopLeft, kDoubleHorizontal, kDoubleDownSingle, kDoubleTopRight);

  rows[1] = CellRow();
  PutInLeftCell(rows[1], "*** TIKA ***");
  rows[2] = CellRow();
  Put(rows[2], kRightCellText, "Syntax: tika [Jahr]");
  rows[3] = CellRow();
  PutInLeftCell(rows[3], "Ver 2.2");
  rows[4] = CellRow();
  Put(rows[4], kRightCellText, "z.B tika 1996  oder  tika 96");
  rows[5] = CellRow();
  PutInLeftCell(rows[5], kMakerNotice);

  rows[6] = RuleRow(kDoubleRightSingle, kSingleHorizontal, kSingleUp, kDoubleLeftSingle);

  rows[7] = BlankRow();
  Put(rows[7], kLeftEdge, kDoubleVertical);
  Put(rows[7], 26, "TIKA 2.2 ist");
  Put(rows[7], kTermsColumn, kTermsWord);
  Put(rows[7], kRightEdge, kDoubleVertical);

  rows[8] = RuleRow(kDoubleBottomLeft, kDoubleHorizontal, kDoubleHorizontal, kDoubleBottomRight);
  return rows;
}

constexpr std::array<Row, 9> kInfoBoxRows = BuildRows();

}  // namespace

const std::array<std::string, 9>& InfoBoxLines() {
  static const std::array<std::string, 9> lines = [] {
    std::array<std::string, 9> texts;
    for (size_t i = 0; i < texts.size(); ++i) {
      texts[i].assign(kInfoBoxRows[i].begin(), kInfoBoxRows[i].end());
    }
    return texts;
  }();
  return lines;
}

void SetTextColors(Tika& t, uint8_t foreground, uint8_t background) {
  t.console.SetTextColor(foreground);
  t.console.SetTextBackground(background);
}

void LeaveWithInfoBox(Tika& t) {
  FadeOut(t);
  t.graph.CloseGraph();
  // The mode switch loads the default colours, which SavePalette then takes
  // as the reference for the fade-in.
  t.console.SetTextMode(3);
  t.console.RestoreNormalAttribute();
  t.console.WriteLine();
  SavePalette(t);
  SetBrightness(t, 0);

  SetTextColors(t, 15, 1);
  for (const std::string& line : InfoBoxLines()) {
    t.console.WriteText(line);
    t.console.RestoreNormalAttribute();
    t.console.WriteLine();
    SetTextColors(t, 15, 1);
  }
  t.console.RestoreNormalAttribute();
  SetTextColors(t, 15, 0);
  t.console.WriteLine();
  FadeIn(t);
}

}  // namespace tika
