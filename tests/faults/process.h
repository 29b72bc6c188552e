// SPDX-License-Identifier: GPL-2.0-or-later
// Running the real binaries from a test: arguments, extra environment,
// signals at set times, stdout/stderr captured through pipes or a
// pseudo-terminal, and a generous time limit that only guards against hangs.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

namespace faults {

inline const std::string kTika = std::string(TU_BINARY_DIR) + "/tika/tika";
inline const std::string kUmzug = std::string(TU_BINARY_DIR) + "/umzug/umzug";

struct TimedSignal {
  int after_ms;  // after the start
  int signal;
};

struct ProcessSpec {
  std::vector<std::string> args;  // args[0] is the binary
  std::vector<std::string> env;   // NAME=VALUE, added to (or replacing in) ours
  std::vector<TimedSignal> signals;
  // Run on a pseudo-terminal (stdin, stdout and stderr, as its controlling
  // terminal) instead of pipes; `tty_bytes` are typed into it at their times.
  bool terminal = false;
  std::vector<std::pair<int, std::string>> tty_bytes;  // (after_ms, bytes)
  // The terminal echoes typed characters, control characters as "^C", as a
  // user's terminal does.
  bool terminal_echo = false;
  // Called every few milliseconds while the process runs; return true to stop
  // calling it.
  std::function<bool(pid_t)> while_running;
  int hang_guard_ms = 30'000;
};

struct ProcessResult {
  bool started = false;
  bool exited = false;  // normally, with an exit code
  int exit_code = -1;
  int term_signal = 0;  // when killed by a signal
  bool hung = false;    // killed by the hang guard
  std::string out;      // stdout (everything, on a terminal)
  std::string err;      // stderr (empty on a terminal)
  // The terminal's settings before the start and after the end.
  termios tty_before{};
  termios tty_after{};
};

ProcessResult RunProcess(const ProcessSpec& spec);
// The same with nothing but the arguments.
ProcessResult RunArgs(const std::vector<std::string>& args);

// The first line of a text (without its line end).
std::string FirstLine(const std::string& text);
// Number of lines (line ends; a last line without one counts too).
int LineCount(const std::string& text);

}  // namespace faults
