// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/cp437.h"

namespace host {

std::optional<Utf8Char> FirstUtf8Char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto b = [&s](size_t i) { return uint8_t(s[i]); };
  const uint8_t lead = b(0);
  size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    length = 1;
    c = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (s.size() < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
  return Utf8Char{c, length};
}

uint8_t Cp437FromCodePoint(char32_t c) {
  // From 01h: 00h shows as a blank but is no character one types. The
  // control codes' glyphs count (a German keyboard's § is 15h).
  for (size_t i = 1; i < kCp437ToUnicode.size(); ++i) {
    if (kCp437ToUnicode[i] == c) return uint8_t(i);
  }
  return 0;
}

}  // namespace host
