// SPDX-License-Identifier: GPL-2.0-or-later
// The console's control events on Windows, in place of the signals of
// signals.cpp: Ctrl-C and Ctrl-Break become Ctrl-Break for the program;
// closing the console (or logging off, shutting down) ends the process at
// once with 255, as closing the window does.
#include <windows.h>

#include <atomic>

#include "platform/host/signals.h"
#include "platform/pc/dos.h"

namespace host {
namespace {

// The system calls the handlers on a thread of its own: they reach only this.
std::atomic<bool> interrupted{false};

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      interrupted = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Nothing is left to show the echo: the end comes at once, without
      // waiting for the program (whose thread may hold the C runtime's locks).
      TerminateProcess(GetCurrentProcess(), pc::kExitBreak);
      return TRUE;
    default:
      return FALSE;
  }
}

// After the run its exit code stands: Ctrl-C and Ctrl-Break no longer end it.
BOOL WINAPI Ignore(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

struct SignalWatch::Previous {};

SignalWatch::SignalWatch() {
  interrupted = false;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

SignalWatch::~SignalWatch() {
  SetConsoleCtrlHandler(Ignore, TRUE);
  SetConsoleCtrlHandler(OnControl, FALSE);
}

bool SignalWatch::TakeInterrupt() {
  return interrupted.exchange(false);
}

}  // namespace host
