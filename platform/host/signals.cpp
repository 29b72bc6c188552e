// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/host/exit_codes.h"

namespace host {
namespace {

// Signal handlers reach only static storage: the SIGINT flag, and the
// terminal's settings from before the start (one terminal per process).
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t terminal_changed = 0;
termios terminal_before{};
termios terminal_quiet{};
// A host's own leaving and re-entering of the terminal, and the self-pipe
// that wakes it for a redraw.
void (*volatile hook_leave)(void*) = nullptr;
void (*volatile hook_enter)(void*) = nullptr;
void* volatile hook_context = nullptr;
volatile sig_atomic_t redraw = 0;
int wake_pipe[2] = {-1, -1};

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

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
  if (!InForeground()) return;
  if (void (*leave)(void*) = hook_leave) leave(hook_context);
  if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &terminal_before);
}

void WakeForRedraw() {
  redraw = 1;
  if (wake_pipe[1] >= 0) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = write(wake_pipe[1], "w", 1);
    errno = saved;
  }
}

void OnResize(int) {
  WakeForRedraw();
}

// A crash keeps its own ending (and core dump), with the terminal restored.
void OnCrash(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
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
  if (!InForeground()) return;
  if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &terminal_quiet);
  if (void (*enter)(void*) = hook_enter) enter(hook_context);
  WakeForRedraw();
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
  struct sigaction winch {};
  struct sigaction crash[5]{};
};

SignalWatch::SignalWatch() : previous_(std::make_unique<Previous>()) {
  interrupted = 0;
  Install(SIGINT, OnInterrupt, nullptr);
  Install(SIGTERM, OnTerminate, &previous_->term);
  Install(SIGHUP, OnTerminate, &previous_->hup);
  Install(SIGQUIT, OnQuit, &previous_->quit);
  Install(SIGTSTP, OnSuspend, &previous_->tstp);
  redraw = 0;
  if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  Install(SIGWINCH, OnResize, &previous_->winch);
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
  sigaction(SIGWINCH, &previous_->winch, nullptr);
  SetTerminalHooks({});
  for (int& fd : wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void SignalWatch::SetTerminalHooks(const TerminalHooks& hooks) {
  // Null first: a signal between the stores sees no half-set hooks.
  hook_leave = nullptr;
  hook_enter = nullptr;
  hook_context = hooks.context;
  hook_enter = hooks.enter;
  hook_leave = hooks.leave;
  if (hooks.leave && !crash_installed_) {
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
      Install(kCrashSignals[i], OnCrash, &previous_->crash[i]);
    crash_installed_ = true;
  } else if (!hooks.leave && crash_installed_) {
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &previous_->crash[i], nullptr);
    crash_installed_ = false;
  }
}

bool SignalWatch::SettingsBefore(termios& out) const {
  if (!terminal_changed) return false;
  out = terminal_before;
  return true;
}

int SignalWatch::wake_fd() const {
  return wake_pipe[0];
}

bool SignalWatch::TakeRedraw() {
  if (wake_pipe[0] >= 0) {
    char buffer[64];
    while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
  }
  if (!redraw) return false;
  redraw = 0;
  return true;
}

bool SignalWatch::TakeInterrupt() {
  if (!interrupted) return false;
  interrupted = 0;
  return true;
}

}  // namespace host
