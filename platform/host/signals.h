// SPDX-License-Identifier: GPL-2.0-or-later
// Signals from the terminal: SIGINT (Ctrl-C) becomes Ctrl-Break for the
// program; SIGTERM and SIGHUP end the process at once with 128 + signal.
// While it watches, the terminal on standard input does not echo control
// characters itself (no "^C" of its own beside the program's); its settings
// come back at the end, on those signals, on SIGQUIT and while suspended
// (Ctrl-Z). A host that takes the terminal over further (raw mode, the
// alternate screen) adds its own leaving and re-entering to those paths, and
// to the crash signals, and is woken by a resize. On Windows
// (signals_windows.cpp) Ctrl-C and Ctrl-Break in the console are Ctrl-Break
// for the program, and closing the console ends the process at once with
// 255, as closing the window does; there is no terminal host there.
#pragma once

#include <memory>

struct termios;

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

  // What a host does to the terminal on the way out and back in: `leave` on
  // SIGTERM, SIGHUP, SIGQUIT, SIGTSTP and a crash signal (SIGSEGV, SIGBUS,
  // SIGFPE, SIGILL, SIGABRT), before the settings come back; `enter` on
  // resumption after SIGTSTP. Both run in a signal handler and must be
  // async-signal-safe. Null functions: none (as at the start).
  struct TerminalHooks {
    void (*leave)(void* context) = nullptr;
    void (*enter)(void* context) = nullptr;
    void* context = nullptr;
  };
  void SetTerminalHooks(const TerminalHooks& hooks);

  // The terminal's settings from before the watch changed them, when it
  // did; else false.
  bool SettingsBefore(termios& out) const;

  // A descriptor that becomes readable on SIGWINCH and on resumption after
  // SIGTSTP, for a host's poll; -1 when the pipe could not be made.
  int wake_fd() const;
  // True once after each run of SIGWINCH or resumptions: the terminal must
  // be measured and drawn again. Empties the wake descriptor.
  bool TakeRedraw();

 private:
  // What was in place before, given back at the end.
  struct Previous;
  std::unique_ptr<Previous> previous_;
  bool crash_installed_ = false;
};

}  // namespace host
