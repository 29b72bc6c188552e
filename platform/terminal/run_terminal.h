// SPDX-License-Identifier: GPL-2.0-or-later
// A run in the terminal the program was started in: the checks before it
// (a terminal on both sides, large enough for the text screens), the
// terminal taken over and asked what it can do, the run on the host core
// with the terminal as its device, and the terminal put back as it was on
// every way out, before the text screen's echo on the main screen.
#pragma once

#include <optional>
#include <string>

#include "platform/host/run.h"
#include "platform/pc/clock.h"
#include "platform/terminal/probe.h"

namespace term {

// The longest wait for the probe's answers.
inline constexpr pc::Nanos kProbeTimeout = 500 * pc::kNanosPerMilli;

// Whether the programs run in the terminal when no host is asked for: no
// display (DISPLAY and WAYLAND_DISPLAY unset or empty), or no window in this
// build, and a terminal on standard input and output.
bool TerminalByDefault(const char* display, const char* wayland_display, bool window_built,
                       bool on_terminal);

// The text screen a terminal must hold for a run starting in `mode`
// (columns x rows): 80x50 for mode 259, 40x25 for the 40-column ones, else
// 80x25.
struct TextNeed {
  int columns = 80;
  int rows = 25;
};
TextNeed TextNeedFor(uint16_t startup_mode);

// Why the terminal cannot take the run ("standard output is not a
// terminal", "the terminal has 10x5 cells; ..."), or nothing when it can.
std::optional<std::string> TerminalRefusal(int in, int out, TextNeed need);

// Inside tmux, how long the probe waits for a first byte before it asks
// again.
inline constexpr pc::Nanos kTmuxProbeAgain = 100 * pc::kNanosPerMilli;

// Writes the queries in one write and reads the answers until DA1's, at
// most `timeout`; other bytes go to `input`. Inside tmux the queries are
// written again every kTmuxProbeAgain while nothing has come back; a late
// answer to an earlier write then counts as one more DA1 answer, which
// lets one more frame go unanswered. Returns whether DA1 was answered in
// time.
bool ProbeTerminal(int in, int out, bool inside_tmux, pc::Nanos timeout, AnswerReader& reader,
                   std::string& input);

// The terminal host of the entry's table.
int RunTerminal(const host::RunRequest& request);

}  // namespace term
