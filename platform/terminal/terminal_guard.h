// SPDX-License-Identifier: GPL-2.0-or-later
// A process that puts the terminal back when ours ends without doing so
// itself: killed by SIGKILL, which no handler sees. It waits on a pipe; the
// end of the pipe without a word from us first means we are gone, and when
// the terminal's settings are not yet as they were before the run, it
// writes the way out of our modes and sets them.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>

namespace term {

class TerminalGuard {
 public:
  // Starts the guard for the terminal `in` (settings) and `out` (what it
  // shows): `leave` is what it writes, `settings` what it sets. Without a
  // process (fork failed) it does nothing.
  TerminalGuard(int in, int out, const std::string& leave, const termios& settings);
  ~TerminalGuard() { Release(); }
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // The terminal is put back: the guard ends without touching it.
  // Async-signal-safe (a write and a close).
  void Release();

 private:
  volatile int pipe_ = -1;  // the end we write to
};

}  // namespace term
