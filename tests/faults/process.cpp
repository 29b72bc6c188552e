// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/faults/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Runs a program as a child process and records its output and how it ended. The parent prepares
// pipes or a pseudo-terminal, forks, and then does everything in one polling loop: collecting
// output, sending signals, typing bytes, calling the watcher and checking for the end. Output is
// drained all the time, because a child facing a full pipe would block and look hung. A last short
// drain follows before the descriptors are closed and the wait status is decoded.
extern char** environ;

namespace faults {
namespace {

// Monotonic, so setting the system clock does not disturb the times. 2 s and 345678901 ns give
// 2345.
long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
}

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env = extra;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name keeps its '=', so an extra HOME=x replaces HOME=/root but not HOMEPAGE=y.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(entry);
  }
  return env;
}

// The pointers borrow from `v`, which must outlive them and stay unchanged; execve needs the null
// at the end.
std::vector<char*> Pointers(const std::vector<std::string>& v) {
  std::vector<char*> p;
  for (const std::string& s : v) p.push_back(const_cast<char*>(s.c_str()));
  p.push_back(nullptr);
  return p;
}

// Reads what is there without blocking; false once the descriptor is done.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, size_t(n));
      continue;
    }
    // Nothing to read now, or interrupted: the descriptor stays open and the next round tries
    // again.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // end of file, or EIO on a terminal whose other side closed
  }
}

}  // namespace

// Blocks until the child has ended or was killed by the hang guard. If no terminal, pipe or child
// can be made, the result comes back with `started` false.
ProcessResult RunProcess(const ProcessSpec& spec) {
  ProcessResult result;
  // Needs a name of its own, since `envp` points into its strings up to the execve.
  const std::vector<std::string> env = Environment(spec.env);
  std::vector<char*> argv = Pointers(spec.args);
  std::vector<char*> envp = Pointers(env);

  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  int master = -1, slave = -1;
  if (spec.terminal) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return result;
    // Typed characters are not echoed, so that the output is the program's
    // own; Ctrl-C still raises SIGINT. Or echoed as by a user's terminal.
    termios t;
    tcgetattr(slave, &t);
    if (spec.terminal_echo) {
      t.c_lflag |= tcflag_t(ECHO | ECHOCTL);
    } else {
      t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
    }
    tcsetattr(slave, TCSANOW, &t);
    // Taken after the echo change, so that it holds what the program finds at its start and can be
    // compared with tty_after.
    tcgetattr(slave, &result.tty_before);
  } else if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    return result;
  }

  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    if (spec.terminal) {
      // Must come before TIOCSCTTY: only a session leader without a terminal can acquire one, and
      // Ctrl-C needs it to raise SIGINT.
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      close(master);
      // If the slave already is 0, 1 or 2, closing it would take away a standard stream.
      if (slave > 2) close(slave);
    } else {
      const int null_in = open("/dev/null", O_RDONLY);
      dup2(null_in, 0);
      dup2(out_pipe[1], 1);
      dup2(err_pipe[1], 2);
      close(out_pipe[0]);
      close(err_pipe[0]);
      close(out_pipe[1]);
      close(err_pipe[1]);
    }
    // Nothing else of the test's (or of ctest's) is inherited: the program
    // starts with standard input, output and error, as from a shell.
    closefrom(3);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  result.started = true;
  std::vector<int> fds;
  if (spec.terminal) {
    fds.push_back(master);
  } else {
    // With a write end still open in the parent, the pipes would never report end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    fds = {out_pipe[0], err_pipe[0]};
  }
  for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto sink = [&](int fd) -> std::string& {
    return (spec.terminal || fd == out_pipe[0]) ? result.out : result.err;
  };

  const long long start = NowMs();
  std::vector<bool> signal_sent(spec.signals.size(), false);
  std::vector<bool> typed(spec.tty_bytes.size(), false);
  bool watching = bool(spec.while_running);
  int status = 0;
  bool done = false;
  while (!done) {
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    poll(p.data(), p.size(), 5);
    for (int fd : fds) Drain(fd, sink(fd));
    const long long elapsed = NowMs() - start;
    for (size_t i = 0; i < spec.signals.size(); ++i) {
      // Sends whatever is due, so ten signals set for 300 ms all go out in the same round.
      if (!signal_sent[i] && elapsed >= spec.signals[i].after_ms) {
        // The child is not reaped before the loop's last round, so the pid cannot belong to
        // another process yet.
        kill(pid, spec.signals[i].signal);
        signal_sent[i] = true;
      }
    }
    for (size_t i = 0; i < spec.tty_bytes.size(); ++i) {
      if (!typed[i] && master >= 0 && elapsed >= spec.tty_bytes[i].first) {
        const std::string& bytes = spec.tty_bytes[i].second;
        if (write(master, bytes.data(), bytes.size()) == ssize_t(bytes.size())) typed[i] = true;
      }
    }
    if (watching && spec.while_running(pid)) watching = false;
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      // Checked after waitpid, so a child that ended in this round is not reported as hung.
      done = true;
    } else if (elapsed > spec.hang_guard_ms) {
      result.hung = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      done = true;
    }
  }
  // What is still on its way.
  for (int round = 0; round < 20; ++round) {
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    if (poll(p.data(), p.size(), 10) <= 0) break;
    bool open = false;
    // Drain stands left of the ||, or an open first descriptor would keep the second from being
    // read.
    for (int fd : fds) open = Drain(fd, sink(fd)) || open;
    if (!open) break;
  }
  if (spec.terminal) {
    // The parent kept its own slave descriptor open, so the settings can still be read after the
    // child's end.
    tcgetattr(slave, &result.tty_after);
    close(master);
    close(slave);
  } else {
    close(out_pipe[0]);
    close(err_pipe[0]);
  }
  result.exited = WIFEXITED(status);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

ProcessResult RunArgs(const std::vector<std::string>& args) {
  ProcessSpec spec;
  spec.args = args;
  return RunProcess(spec);
}

std::string FirstLine(const std::string& text) {
  // Without a line end, find gives npos and substr returns the whole text.
  return text.substr(0, text.find('\n'));
}

int LineCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  // "a\nb" gives 2, "a\n" gives 1 and an empty text 0.
  if (!text.empty() && text.back() != '\n') ++n;
  return n;
}

}  // namespace faults
