// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/terminal/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

extern char** environ;

namespace terminal_test {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Goes on after a short write or an interrupted one. Any other failure, a full nonblocking master
// included, drops the rest without a report.
void WriteAll(int fd, const std::string& s) {
  size_t at = 0;
  while (at < s.size()) {
    const ssize_t n = write(fd, s.data() + at, s.size() - at);
    if (n > 0) {
      at += size_t(n);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

// The answers to the probe, before its DA1's (none for kNothing).
struct ProbeAnswer {
  Answers answers;
  std::string_view text;
};
// kLate has the same bytes as kPlain and differs only in when RunOnPty sends them. kNothing has no
// entry, so ProbeAnswers gives an empty string for it.
constexpr ProbeAnswer kProbeAnswers[] = {
    {Answers::kKitty, "\x1b_Gi=31;OK\x1b\\\x1b[?2026;2$y\x1b[?62;22c"},
    {Answers::kSixel, "\x1b[?1;0;256S\x1b[?62;4;22c"},
    {Answers::kPlain, "\x1b[?62;22c"},
    {Answers::kLate, "\x1b[?62;22c"},
    {Answers::kGarbage, "\x1b[?9;;;zq\x1b]junk\x07\x1b[99999999999999999999999999999999999999"},
};

std::string ProbeAnswers(Answers a) {
  for (const ProbeAnswer& p : kProbeAnswers) {
    if (p.answers == a) return std::string(p.text);
  }
  return "";
}

// Runs in the forked process and never returns: it either becomes the program or exits with 127.
[[noreturn]] void Child(int slave, const std::vector<std::string>& args, const PtyOptions& o,
                        int err_write) {
  // Only a session leader can take a controlling terminal, so this comes before TIOCSCTTY. With
  // it, a Ctrl-C typed at the master can reach the program as SIGINT.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  const int null = open("/dev/null", O_RDWR);
  dup2(o.stdin_from_null ? null : slave, STDIN_FILENO);
  // With stdout_to_pipe, standard output shares the pipe with standard error, and both end up in
  // PtyRun's err.
  dup2(o.stdout_to_pipe ? err_write : slave, STDOUT_FILENO);
  dup2(err_write, STDERR_FILENO);
  // A crash leaves no core file behind.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // Cleared before the options' own variables are set, so a test can put any of these back.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "TMUX", "COLORTERM"}) unsetenv(name);
  setenv("TERM", "xterm-256color", 1);
  // putenv keeps the pointer it is given, hence a copy that is not freed.
  for (const std::string& e : o.env) putenv(strdup(e.c_str()));
  // Ignored signals and the signal mask survive execv, so what the test runner set is undone here.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied from the
  // parent.
  _exit(127);
}

}  // namespace

// Compared field by field, leaving out the line speeds and any padding.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Cuts at the last switch back, so an earlier leave and return stays in. Without one the whole
// output is returned.
std::string OnAlternateScreen(const std::string& out) {
  const size_t leave = out.rfind("\x1b[?1049l");
  return leave == std::string::npos ? out : out.substr(0, leave);
}

// A single loop plays the terminal: it collects output, answers DA1 requests, performs the steps
// that are due and watches for the end. Times in the steps count from the first DA1 request that
// is not lost. If the pty or the pipe cannot be made, the result comes back with its defaults.
PtyRun RunOnPty(const std::vector<std::string>& args, const FakeTerminal& t,
                const std::vector<PtyStep>& steps, const PtyOptions& o) {
  PtyRun r;
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = uint16_t(t.columns);
  ws.ws_row = uint16_t(t.rows);
  ws.ws_xpixel = uint16_t(t.width_px);
  ws.ws_ypixel = uint16_t(t.height_px);
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return r;
  int err_pipe[2];
  if (pipe(err_pipe) != 0) return r;
  // Read before the fork, so the program cannot have changed the modes yet.
  tcgetattr(slave, &r.before);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    close(err_pipe[0]);
    Child(slave, args, o, err_pipe[1]);
  }
  close(err_pipe[1]);
  // Both ends must not block, because the loops below read until nothing is left.
  fcntl(master, F_SETFL, O_NONBLOCK);
  fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
  size_t scanned = 0;  // of out, looked at for DA1 requests
  size_t da1_seen = 0;
  size_t probe_end = 0;                     // where the probe's queries end in out
  std::optional<Clock::time_point> probed;  // when the probe's DA1 came
  bool late_pending = false;
  Clock::time_point late_answer{};
  size_t next_step = 0;
  int status = 0;
  bool done = false;
  std::optional<Clock::time_point> ended;
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    // The 2 ms limit keeps steps, the late answer and the guard on time while the program is
    // silent.
    poll(fds, 2, 2);
    for (;;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      r.out.append(buffer, size_t(n));
    }
    for (;;) {
      const ssize_t n = read(err_pipe[0], buffer, sizeof buffer);
      if (n <= 0) break;
      r.err.append(buffer, size_t(n));
    }
    // DA1 requests: the probe's, then one after each frame.
    for (size_t at = r.out.find("\x1b[c", scanned); at != std::string::npos;
         at = r.out.find("\x1b[c", at + 3)) {
      scanned = at + 3;
      // Lost requests get no answer and do not start the clock: with lost_probes at 2, the third
      // request counts as the probe's.
      if (r.probes_lost < t.lost_probes) {
        ++r.probes_lost;
        continue;
      }
      if (da1_seen++ == 0) {
        probed = Clock::now();
        probe_end = at + 3;
        if (t.answers == Answers::kLate) {
          late_answer = Clock::now() + std::chrono::milliseconds(700);
          late_pending = true;
        } else {
          WriteAll(master, ProbeAnswers(t.answers));
          if (t.answers != Answers::kNothing && t.answers != Answers::kGarbage)
            r.probe_answered_ms = MsSince(start);
        }
      } else if (t.answer_frames && t.answers != Answers::kNothing &&
                 t.answers != Answers::kGarbage) {
        WriteAll(master, "\x1b[?62;22c");
        ++r.frame_answers;
      }
    }
    // The last two bytes are looked at again, as a request may be split between reads. The maximum
    // keeps a request already counted from being found twice.
    if (r.out.size() > 2) scanned = std::max(scanned, r.out.size() - 2);
    if (probed && r.first_frame_ms < 0 && r.out.size() > probe_end)
      r.first_frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - *probed).count();
    if (late_pending && Clock::now() >= late_answer) {
      WriteAll(master, ProbeAnswers(Answers::kLate));
      late_pending = false;
    }
    // Until the probe is seen, time runs from the start, so a step can fall due before it.
    const double since =
        probed ? std::chrono::duration<double, std::milli>(Clock::now() - *probed).count()
               : MsSince(start);
    while (!done && next_step < steps.size() && since >= steps[next_step].at_ms) {
      const PtyStep& s = steps[next_step++];
      if (!s.type.empty()) WriteAll(master, s.type);
      if (s.columns > 0) {
        winsize w{};
        w.ws_col = uint16_t(s.columns);
        w.ws_row = uint16_t(s.rows);
        // The cell size stays the same: 640 pixels over 80 columns are 8 each, so 100 columns
        // report 800. A terminal without pixel sizes goes on reporting 0.
        w.ws_xpixel = uint16_t(t.width_px ? s.columns * (t.width_px / t.columns) : 0);
        w.ws_ypixel = uint16_t(t.height_px ? s.rows * (t.height_px / t.rows) : 0);
        ioctl(master, TIOCSWINSZ, &w);
        kill(pid, SIGWINCH);
      }
      if (s.signal) kill(pid, s.signal);
      if (s.record_size) r.sizes_seen.push_back(r.out.size());
      if (s.record_modes) {
        termios now{};
        tcgetattr(slave, &now);
        r.modes_seen.push_back(now);
      }
    }
    // Once reaped, the process is not waited for or signalled again, since its id may be reused.
    if (!done && waitpid(pid, &status, WNOHANG) == pid) {
      done = true;
      ended = Clock::now();
      if (probed) r.ended_ms = std::chrono::duration<double, std::milli>(*ended - *probed).count();
    }
    if (!done && MsSince(start) > o.guard_ms) {
      // The loop goes on after the kill until waitpid collects the process, so a hung run also
      // reports SIGKILL as its signal.
      kill(pid, SIGKILL);
      r.hung = true;
    }
    // What was written just before the end is read, then the run is over.
    if (done && std::chrono::duration<double, std::milli>(Clock::now() - *ended).count() > 50)
      break;
  }
  // The parent has held the slave open all along, so the modes the program left can still be read.
  tcgetattr(slave, &r.after);
  close(master);
  close(slave);
  close(err_pipe[0]);
  if (WIFEXITED(status)) {
    r.exited = true;
    r.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.term_signal = WTERMSIG(status);
  }
  return r;
}

}  // namespace terminal_test
