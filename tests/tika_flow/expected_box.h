// SPDX-License-Identifier: GPL-2.0-or-later
// The closing info box as its layout table describes it, column by column.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "tika/settings.h"

namespace tika_flow_test {

// Builds the nine rows of the info box as the tests expect to read them from the text screen.
// ExpectedBoxRows first fills each row with 78 blanks, then PutAt and FillAt overwrite them at
// columns counted from 1. Neither helper lengthens a row, so text must end by column 78.
inline void PutAt(std::string& row, int column, std::string_view text) {
  // Overwrites in place (string::replace draws a false -Wrestrict from g++ 12).
  std::copy(text.begin(), text.end(), row.begin() + (column - 1));
}

// Both ends are included: 4 to 33 writes 30 characters.
inline void FillAt(std::string& row, int first, int last, char c) {
  for (int column = first; column <= last; ++column) row[size_t(column - 1)] = c;
}

// Rows 1..9 (index 0 is row 1), 78 characters each.
inline std::array<std::string, 9> ExpectedBoxRows() {
  std::array<std::string, 9> rows;
  for (std::string& r : rows) r.assign(78, ' ');

  PutAt(rows[0], 3, "\xC9");
  FillAt(rows[0], 4, 33, '\xCD');
  PutAt(rows[0], 34, "\xD1");
  FillAt(rows[0], 35, 75, '\xCD');
  PutAt(rows[0], 76, "\xBB");

  for (int i = 1; i <= 5; ++i) {
    PutAt(rows[i], 3, "\xBA");
    PutAt(rows[i], 34, "\xB3");
    PutAt(rows[i], 76, "\xBA");
  }
  PutAt(rows[1], 13, "*** TIKA ***");
  PutAt(rows[2], 37, "Syntax: tika [Jahr]");
  PutAt(rows[3], 15, "Ver 2.2");
  PutAt(rows[4], 37, "z.B tika 1996  oder  tika 96");
  const size_t notice = std::strlen(tika::settings::kMakerNotice);
  // Centred in the 30 columns from 4 to 33, an odd blank going right. The subtraction is unsigned,
  // so the notice may have at most 30 characters.
  PutAt(rows[5], int(4 + (30 - notice) / 2), tika::settings::kMakerNotice);

  PutAt(rows[6], 3, "\xC7");
  FillAt(rows[6], 4, 33, '\xC4');
  PutAt(rows[6], 34, "\xC1");
  FillAt(rows[6], 35, 75, '\xC4');
  PutAt(rows[6], 76, "\xB6");

  PutAt(rows[7], 3, "\xBA");
  // Twelve characters end at column 37, leaving one blank before the word at 39.
  PutAt(rows[7], 26, "TIKA 2.2 ist");
  PutAt(rows[7], 39, tika::settings::kTermsWord);
  PutAt(rows[7], 76, "\xBA");

  PutAt(rows[8], 3, "\xC8");
  FillAt(rows[8], 4, 75, '\xCD');
  PutAt(rows[8], 76, "\xBC");
  return rows;
}

}  // namespace tika_flow_test
