// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/command_tail.h"

#include <string_view>

#include "platform/host/cp437.h"

namespace host {
namespace {

// "U+20AC": at least four hexadecimal digits, as Unicode writes them.
std::string UnicodeName(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // At least four digits come out and more when the value needs them: 41h gives 0041, 1F600h gives
  // 1F600. The lowest digit is taken first, so each goes in at the front.
  for (; c != 0 || digits.size() < 4; c >>= 4) digits.insert(digits.begin(), kHex[c & 15]);
  return "U+" + digits;
}

}  // namespace

CommandTail MakeCommandTail(const std::vector<std::string>& args) {
  CommandTail tail;
  for (size_t a = 0; a < args.size(); ++a) {
    if (a > 0) tail.cp437 += ' ';
    const std::string_view arg = args[a];
    for (size_t i = 0; i < arg.size();) {
      const uint8_t byte = uint8_t(arg[i]);
      // ASCII bytes skip the decoder and share the path of bytes that start no valid UTF-8
      // character: copied unchanged, one byte at a time.
      const std::optional<Utf8Char> c = byte < 0x80 ? std::nullopt : FirstUtf8Char(arg.substr(i));
      if (!c) {
        tail.cp437 += char(byte);
        ++i;
        continue;
      }
      const uint8_t cp437 = Cp437FromCodePoint(c->code_point);
      // Zero can only mean "not found" here, as the table search starts at 01h.
      if (cp437 == 0) {
        tail.error = "the character " + Quoted(arg.substr(i, c->length)) + " (" +
                     UnicodeName(c->code_point) + ") in the program's argument " + Quoted(arg) +
                     " is not in code page 437, the character set of the DOS command line";
        return tail;
      }
      tail.cp437 += char(cp437);
      i += c->length;
    }
  }
  // Counted after the conversion and with the joining blanks: an umlaut is two bytes in UTF-8 but
  // one here. The text stays in the result beside the error.
  if (tail.cp437.size() > kMaxCommandTail) {
    tail.error = "the program's command line has " + std::to_string(tail.cp437.size()) +
                 " characters; DOS allows at most " + std::to_string(kMaxCommandTail);
  }
  return tail;
}

}  // namespace host
