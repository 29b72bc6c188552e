// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace term {
namespace {

constexpr int kGuardPipe = 3;  // the pipe's descriptor in the guard

bool SameSettings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag)
    return false;
  for (size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

[[noreturn]] void Guard(int in, int out, const std::string& leave, const termios& settings) {
  // Only the terminal and the pipe stay open: the guard holds nothing else
  // of ours (a pipe a parent waits on, a file being written) beyond our end.
  close_range(kGuardPipe + 1, ~0U, 0);
  // The terminal's keys and a hangup of the session are for us, not the
  // guard; once we are gone it may be in the background, where setting the
  // terminal must not stop it.
  for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN, SIGPIPE})
    signal(sig, SIG_IGN);
  char word;
  ssize_t n;
  do {
    n = read(kGuardPipe, &word, 1);
  } while (n < 0 && errno == EINTR);
  // A signal's way out put the settings back already; the guard does the
  // rest only when they are still ours (killed).
  termios now{};
  const bool still_ours = tcgetattr(in, &now) == 0 && !SameSettings(now, settings);
  if (n == 0 && still_ours) {
    size_t at = 0;
    while (at < leave.size()) {
      const ssize_t w = write(out, leave.data() + at, leave.size() - at);
      if (w <= 0 && !(w < 0 && errno == EINTR)) break;
      if (w > 0) at += size_t(w);
    }
    tcsetattr(in, TCSANOW, &settings);
  }
  _exit(0);
}

}  // namespace

TerminalGuard::TerminalGuard(int in, int out, const std::string& leave, const termios& settings) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[1]);
    if (fds[0] != kGuardPipe) {
      dup2(fds[0], kGuardPipe);
      close(fds[0]);
    }
    Guard(in, out, leave, settings);
  }
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return;
  }
  pipe_ = fds[1];
}

void TerminalGuard::Release() {
  const int fd = pipe_;
  if (fd < 0) return;
  pipe_ = -1;
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = write(fd, "x", 1);
  close(fd);
  errno = saved;
}

}  // namespace term
