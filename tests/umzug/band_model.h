// SPDX-License-Identifier: GPL-2.0-or-later
// What the marquee's band should look like, worked out from the font table and
// the row table of one drawn glyph column; shared by the notice tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/fonts.h"
#include "platform/pc/memory.h"
#include "platform/pc/vga.h"
#include "umzug/umzug.h"

namespace notice_test {

// An address of the nominal lengths (8, 17, 19, 10, 10).
inline constexpr umzug::AddressRecord kNominal{"Q. Xaver", "Lindenstrasse 12a",
                                               "D-12345 Musterstadt", "0123/45678", "0171/98765"};

// Mode-13h timing: one displayed frame and the time the retrace bit stays set.
inline constexpr pc::Nanos kFrame = pc::kTiming449.frame;
inline constexpr pc::Nanos kRetrace = pc::kTiming449.retrace;

// One drawn glyph column: the screen row, the glyph row it shows and the colour
// of a set pixel there.
struct BandRow {
  int y;
  int glyph_row;
  uint8_t colour;
};
inline constexpr std::array<BandRow, 17> kBandRows{{
    {92, 0, 1},
    {93, 0, 1},
    {94, 0, 9},
    {95, 1, 1},
    {96, 1, 9},
    {97, 2, 9},
    {98, 2, 3},
    {99, 3, 9},
    {100, 3, 3},
    {101, 4, 3},
    {102, 4, 9},
    {103, 5, 3},
    {104, 5, 9},
    {105, 6, 9},
    {106, 6, 1},
    {107, 7, 9},
    {108, 7, 1},
}};

// A glyph table of 256 glyphs of 8 bytes, as the marquee reads it.
using GlyphTable = std::array<uint8_t, 256 * 8>;

// Colour of glyph column c (0 = leftmost) of character ch in screen row y.
inline uint8_t ColumnPixel(uint8_t ch, int c, int y, const GlyphTable& font = pc::kFont8x8) {
  if (y < 92 || y > 108) return 0;
  const BandRow& row = kBandRows[std::size_t(y - 92)];
  const uint8_t bits = font[std::size_t(ch) * 8 + std::size_t(row.glyph_row)];
  return (bits >> (7 - c)) & 1 ? row.colour : 0;
}

// The expected mode-13h screen after `moves` block moves, with `drawn` glyph
// columns drawn (moves, or moves + 1 while a new column waits at x 318..319).
// Glyph column n is column n mod 8 of the message's letter n div 8 (wrapping
// around the message); after m moves it stands at x = 318 - 2 (m - n).
inline uint8_t ExpectedPixel(std::string_view message, int drawn, int moves, int x, int y,
                             const GlyphTable& font = pc::kFont8x8) {
  if (y < 92 || y > 108) return 0;
  const int pair = x / 2;            // 0..159
  const int n = moves - 159 + pair;  // the glyph column standing there
  const auto column = [&](int m, int row) {
    const uint8_t ch = uint8_t(message[std::size_t(m / 8) % message.size()]);
    return ColumnPixel(ch, m % 8, row, font);
  };
  if (n >= 0 && n < drawn) return column(n, y);
  // Right after a move, x 318..319 hold what was at x 0..1 of the row below.
  if (pair == 159 && drawn == moves && y < 108 && moves >= 160) return column(moves - 160, y + 1);
  return 0;
}

// The whole frame buffer, 64000 bytes.
inline std::vector<uint8_t> CaptureScreen(const pc::Memory& memory) {
  std::vector<uint8_t> screen(64000);
  for (size_t i = 0; i < screen.size(); ++i)
    screen[i] = memory.Read8({pc::kGraphicsSegment, uint16_t(i)});
  return screen;
}

// Compares a captured screen with the expected one and describes the first few
// differences ("" when equal).
inline std::string CompareWithModel(const std::vector<uint8_t>& screen, std::string_view message,
                                    int drawn, int moves, const GlyphTable& font = pc::kFont8x8) {
  std::string report;
  int differences = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t want = ExpectedPixel(message, drawn, moves, x, y, font);
      const uint8_t got = screen[std::size_t(y * 320 + x)];
      if (want != got && ++differences <= 5) {
        report.append("(").append(std::to_string(x)).append(",").append(std::to_string(y));
        report.append("): got ").append(std::to_string(got));
        report.append(", want ").append(std::to_string(want)).append("; ");
      }
    }
  }
  if (differences > 5) report += std::to_string(differences) + " differences in all";
  return report;
}

// Builds, by hand from its texts, the message the marquee shows for an address.
inline std::string ExpectedMessage(const umzug::AddressRecord& a) {
  std::string m = "\xF9\xF9\xF9 Meine Adresse hat sich ge\x84ndert \xF9\xF9\xF9";
  m += std::string(24, ' ');
  m += std::string(a.Name) + "   " + std::string(a.Street) + "   " + std::string(a.Town);
  m += std::string(23, ' ');
  m += "Telefon: " + std::string(a.Phone1) + "   oder   " + std::string(a.Phone2);
  m += std::string(23, ' ');
  return m;
}

}  // namespace notice_test
