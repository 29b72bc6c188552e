// SPDX-License-Identifier: GPL-2.0-or-later
// Running the real binaries on a pseudo-terminal with a scripted terminal on
// the other side: it answers the probe as a kind of terminal does (or not,
// or wrongly, or late), answers each frame's DA1, types keys, sends signals
// and resizes at set times, and keeps all that was written to it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace terminal_test {

inline const std::string kTika = std::string(TU_BINARY_DIR) + "/tika/tika";
inline const std::string kUmzug = std::string(TU_BINARY_DIR) + "/umzug/umzug";

// How the scripted terminal answers the probe.
enum class Answers {
  kKitty,    // kitty's graphics OK, synchronized output, DA1
  kSixel,    // DA1 with feature 4
  kPlain,    // DA1 alone
  kNothing,  // no answer at all, to nothing
  kGarbage,  // bytes that are no answer, and no DA1
  kLate,     // the plain answers, 700 ms late
};

struct FakeTerminal {
  Answers answers = Answers::kPlain;
  int columns = 100;
  int rows = 30;
  int width_px = 800;  // the window in pixels (TIOCGWINSZ); 0: not told
  int height_px = 480;
  bool answer_frames = true;  // answers each frame's DA1
  int lost_probes = 0;        // probes that get no answer, as in tmux before its client is there
};

// What the terminal does at `at_ms` after the probe came (or the start,
// when none comes).
struct PtyStep {
  int at_ms = 0;
  std::string type;  // bytes typed
  int signal = 0;    // sent to the program
  int columns = 0;   // a new size (with `rows`; pixels in scale)
  int rows = 0;
  bool record_modes = false;  // the terminal's modes recorded (modes_seen)
  bool record_size = false;   // the bytes written so far recorded (sizes_seen)
};

struct PtyRun {
  bool exited = false;
  int exit_code = -1;
  int term_signal = 0;
  bool hung = false;
  std::string out;  // all that was written to the terminal
  std::string err;  // standard error (a pipe)
  termios before{}, after{};
  std::vector<termios> modes_seen;  // at the steps that asked
  std::vector<size_t> sizes_seen;   // of out, at the steps that asked
  double first_frame_ms = -1;       // from the probe's DA1 to the first byte after it
  double ended_ms = -1;             // from the probe's DA1 to the program's end
  double probe_answered_ms = -1;    // from the start to the probe's DA1
  size_t frame_answers = 0;         // DA1s answered after the probe's
  int probes_lost = 0;              // probes that got no answer (lost_probes)
};

struct PtyOptions {
  std::vector<std::string> env;  // NAME=VALUE added
  bool stdout_to_pipe = false;   // standard output a pipe, not the terminal
  bool stdin_from_null = false;  // standard input /dev/null
  int guard_ms = 30'000;         // killed after this: hung
};

PtyRun RunOnPty(const std::vector<std::string>& args, const FakeTerminal& terminal,
                const std::vector<PtyStep>& steps, const PtyOptions& options = {});

bool SameModes(const termios& a, const termios& b);

// What the program drew on the alternate screen: the output up to the point
// where it left it the last time.
std::string OnAlternateScreen(const std::string& out);

}  // namespace terminal_test
