// SPDX-License-Identifier: GPL-2.0-or-later
// The marquee's message: three source lines run together.
#include <algorithm>

#include "umzug/umzug.h"

namespace umzug {

namespace {

// These bytes are code page 437 codes, which the marquee uses unchanged as glyph numbers: 84h is
// the a-umlaut. Typed as UTF-8, that letter would become two bytes and draw two wrong glyphs.
constexpr std::string_view kHeadline =
    "\xF9\xF9\xF9 Meine Adresse hat sich ge\x84ndert \xF9\xF9\xF9";
constexpr std::string_view kPhoneLabel = "Telefon:";
constexpr std::string_view kOr = "oder";

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

}  // namespace

std::array<std::string, 3> SourceLines(const AddressRecord& a) {
  std::string headline(kHeadline);
  // A letter is 16 pixels wide on the marquee, so 20 fill the 320-pixel row; 24 blanks let the
  // headline leave the screen before the address enters.
  headline += Blanks(24);

  std::string address(a.Name);
  address += Blanks(3);
  address += a.Street;
  address += Blanks(3);
  address += a.Town;
  address += Blanks(23);

  std::string phones(kPhoneLabel);
  phones += Blanks(1);
  phones += a.Phone1;
  phones += Blanks(3);
  phones += kOr;
  phones += Blanks(3);
  phones += a.Phone2;
  phones += Blanks(23);

  return {headline, address, phones};
}

void BuildMessage(UmzugState& state, const AddressRecord& address) {
  state.MessageLength = 0;
  for (const std::string& line : SourceLines(address)) {
    // Three lines of at most 255 give 765 characters, so the capacity of 1000 is not reached.
    const std::size_t n = std::min(line.size(), kSourceLineLimit);
    for (std::size_t i = 0; i < n && state.MessageLength < kMessageCapacity; ++i) {
      state.MessageText[state.MessageLength++] = uint8_t(line[i]);
    }
  }
}

}  // namespace umzug
