// SPDX-License-Identifier: GPL-2.0-or-later
// Signals from the terminal: SIGINT (Ctrl-C) becomes Ctrl-Break for the
// program; SIGTERM and SIGHUP end the process at once with 128 + signal.
// While it watches, the terminal on standard input does not echo control
// characters itself (no "^C" of its own beside the program's); its settings
// come back at the end, on those signals, on SIGQUIT and while suspended
// (Ctrl-Z). On Windows (signals_windows.cpp) Ctrl-C and Ctrl-Break in the
// console are Ctrl-Break for the program, and closing the console ends the
// process at once with 255, as closing the window does.
#pragma once

#include <memory>

namespace host {

// Installs the handlers for its lifetime; afterwards SIGTERM, SIGHUP, SIGQUIT
// and SIGTSTP get their previous handlers back and SIGINT stays ignored (on
// Windows: Ctrl-C and Ctrl-Break stay ignored).
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // True once for every run of SIGINTs since the last call.
  bool TakeInterrupt();

 private:
  // What was in place before, given back at the end.
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

}  // namespace host
