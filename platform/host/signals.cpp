// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/exit_codes.h"

namespace host {
namespace {

// Signal handlers reach only static storage: the SIGINT flag, and the
// terminal's settings from before the start (one terminal per process).
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t terminal_changed = 0;
termios terminal_before{};
termios terminal_quiet{};

void OnInterrupt(int) {
  interrupted = 1;
}

// Only when the process is in the terminal's foreground: a background one
// would be stopped (SIGTTOU) by changing it.
bool InForeground() {
  return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Async-signal-safe: tcsetattr, tcgetpgrp and getpgrp are.
void RestoreTerminal() {
  if (terminal_changed && InForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &terminal_before);
}

void QuietTerminal() {
  if (!isatty(STDIN_FILENO) || !InForeground()) return;
  if (tcgetattr(STDIN_FILENO, &terminal_before) != 0) return;
  if (!(terminal_before.c_lflag & ECHOCTL)) return;
  terminal_quiet = terminal_before;
  terminal_quiet.c_lflag &= ~tcflag_t(ECHOCTL);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &terminal_quiet) == 0) terminal_changed = 1;
}

// Nothing is buffered for the terminal that must still go out: ending at once
// with its settings back leaves it in order.
void OnTerminate(int sig) {
  RestoreTerminal();
  _exit(kExitSignalBase + sig);
}

// SIGQUIT keeps its own ending (and core dump), with the terminal restored.
void OnQuit(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl-Z: the shell gets the terminal as it was; on resumption in the
// foreground the control characters are quiet again.
void OnSuspend(int) {
  RestoreTerminal();
  raise(SIGSTOP);
  if (terminal_changed && InForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &terminal_quiet);
}

void Install(int sig, void (*handler)(int), struct sigaction* previous) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, previous);
}

}  // namespace

struct SignalWatch::Previous {
  struct sigaction term {};
  struct sigaction hup {};
  struct sigaction quit {};
  struct sigaction tstp {};
};

SignalWatch::SignalWatch() : previous_(std::make_unique<Previous>()) {
  interrupted = 0;
  Install(SIGINT, OnInterrupt, nullptr);
  Install(SIGTERM, OnTerminate, &previous_->term);
  Install(SIGHUP, OnTerminate, &previous_->hup);
  Install(SIGQUIT, OnQuit, &previous_->quit);
  Install(SIGTSTP, OnSuspend, &previous_->tstp);
  QuietTerminal();
}

SignalWatch::~SignalWatch() {
  // The program has ended and its exit code stands: a Ctrl-C between here and
  // the process's exit is ignored rather than turned into a kill by signal.
  Install(SIGINT, SIG_IGN, nullptr);
  RestoreTerminal();
  terminal_changed = 0;
  sigaction(SIGTERM, &previous_->term, nullptr);
  sigaction(SIGHUP, &previous_->hup, nullptr);
  sigaction(SIGQUIT, &previous_->quit, nullptr);
  sigaction(SIGTSTP, &previous_->tstp, nullptr);
}

bool SignalWatch::TakeInterrupt() {
  if (!interrupted) return false;
  interrupted = 0;
  return true;
}

}  // namespace host
