// SPDX-License-Identifier: GPL-2.0-or-later
// What the outer terminal gets of tmux's passthrough: each wrapped sequence
// as it was, its ESCs no longer doubled.
#pragma once

#include <string>

namespace terminal_test {

struct Unwrapping {
  std::string plain;   // the wrapped sequences undone, the rest as it was
  int wraps = 0;       // passthrough sequences
  size_t outside = 0;  // bytes outside any of them
  std::string error;   // the first thing that was wrong
};

inline Unwrapping Unwrap(const std::string& s) {
  const std::string start = "\x1bPtmux;";
  Unwrapping u;
  size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, start.size(), start) != 0) {
      u.plain += s[i++];
      ++u.outside;
      continue;
    }
    ++u.wraps;
    i += start.size();
    for (;;) {
      if (i + 1 >= s.size()) {
        if (u.error.empty()) u.error = "unterminated";
        return u;
      }
      if (s[i] == '\x1b' && s[i + 1] == '\x1b') {
        u.plain += '\x1b';
        i += 2;
      } else if (s[i] == '\x1b' && s[i + 1] == '\\') {
        i += 2;
        break;
      } else if (s[i] == '\x1b') {
        if (u.error.empty()) u.error = "lone ESC inside";
        u.plain += s[i++];
      } else {
        u.plain += s[i++];
      }
    }
  }
  return u;
}

}  // namespace terminal_test
