// SPDX-License-Identifier: GPL-2.0-or-later
// Signals from outside, on the real binaries run headless (with a time limit
// far away, so that they are still running when the signal comes):
//   - SIGINT is Ctrl-Break: exit code 255 and "^C" at the start of the text
//     screen that is echoed to the terminal; Ctrl-C typed on a terminal is the
//     same;
//   - SIGTERM and SIGHUP end the program at once (exit code 128 + signal,
//     nothing echoed) and leave the terminal's settings as they were.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/faults/process.h"

namespace {

using faults::kTika;
using faults::kUmzug;
using faults::ProcessResult;
using faults::ProcessSpec;
using faults::RunProcess;

// About 31 years of virtual time: far more than a test waits.
const std::string kFarLimit = "--max-time=999999999999";

ProcessSpec Headless(const std::string& binary) {
  ProcessSpec spec;
  spec.args = {binary, "--headless", kFarLimit};
  if (binary == kTika) spec.args.insert(spec.args.end(), {"--date=1995-03-05", "1996"});
  return spec;
}

bool SameTerminalSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// The echo's first row: "^C" (the break handling writes it at the cursor,
// which is at the top of the cleared text screen).
std::string FirstEchoedRow(const std::string& out) {
  std::string row = out.substr(0, out.find('\n'));
  if (!row.empty() && row.back() == '\r') row.pop_back();
  return row;
}

TEST(Signals, SigintIsCtrlBreakForTika) {
  ProcessSpec spec = Headless(kTika);
  spec.signals = {{300, SIGINT}};
  const ProcessResult r = RunProcess(spec);
  ASSERT_FALSE(r.hung);
  EXPECT_TRUE(r.exited && r.exit_code == 255)
      << "exit " << r.exit_code << ", signal " << r.term_signal;
  EXPECT_EQ(FirstEchoedRow(r.out), "^C") << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(Signals, SigintIsCtrlBreakForUmzug) {
  ProcessSpec spec = Headless(kUmzug);
  spec.signals = {{300, SIGINT}};
  const ProcessResult r = RunProcess(spec);
  ASSERT_FALSE(r.hung);
  EXPECT_TRUE(r.exited && r.exit_code == 255)
      << "exit " << r.exit_code << ", signal " << r.term_signal;
  EXPECT_EQ(FirstEchoedRow(r.out), "^C") << r.out;
}

// Several SIGINTs at once end the program once, the same way.
TEST(Signals, ABurstOfSigints) {
  ProcessSpec spec = Headless(kTika);
  for (int i = 0; i < 10; ++i) spec.signals.push_back({300, SIGINT});
  const ProcessResult r = RunProcess(spec);
  ASSERT_FALSE(r.hung);
  EXPECT_TRUE(r.exited && r.exit_code == 255)
      << "exit " << r.exit_code << ", signal " << r.term_signal << "; stderr: " << r.err;
  EXPECT_EQ(FirstEchoedRow(r.out), "^C") << r.out;
}

// SIGINTs that keep coming while the program ends and the host hands back its
// exit code: the late ones neither kill the process nor change the code.
TEST(Signals, SigintsWhileTheProgramEnds) {
  ProcessSpec spec = Headless(kTika);
  for (int i = 0; i < 40; ++i) spec.signals.push_back({300 + i, SIGINT});
  const ProcessResult r = RunProcess(spec);
  ASSERT_FALSE(r.hung);
  EXPECT_TRUE(r.exited && r.exit_code == 255)
      << "exit " << r.exit_code << ", signal " << r.term_signal << "; stderr: " << r.err;
}

// Ctrl-C typed on the program's terminal.
TEST(Signals, CtrlCOnTheTerminal) {
  for (const std::string& binary : {kTika, kUmzug}) {
    ProcessSpec spec = Headless(binary);
    spec.terminal = true;
    spec.tty_bytes = {{300, "\x03"}};
    const ProcessResult r = RunProcess(spec);
    ASSERT_FALSE(r.hung) << binary;
    EXPECT_TRUE(r.exited && r.exit_code == 255) << binary << ": exit " << r.exit_code;
    // On a terminal the echo is coloured; the row still begins with "^C".
    EXPECT_NE(r.out.find("^C"), std::string::npos) << r.out;
    EXPECT_TRUE(SameTerminalSettings(r.tty_before, r.tty_after)) << binary;
  }
}

class Ending : public ::testing::TestWithParam<int> {};

TEST_P(Ending, EndsAtOnceAndLeavesTheTerminalInOrder) {
  const int sig = GetParam();
  for (const std::string& binary : {kTika, kUmzug}) {
    for (const bool terminal : {false, true}) {
      ProcessSpec spec = Headless(binary);
      spec.terminal = terminal;
      spec.signals = {{300, sig}};
      const ProcessResult r = RunProcess(spec);
      ASSERT_FALSE(r.hung) << binary;
      EXPECT_TRUE(r.exited && r.exit_code == 128 + sig)
          << binary << ": exit " << r.exit_code << ", signal " << r.term_signal;
      // Nothing was echoed: the text screen is only written out at a normal end.
      EXPECT_TRUE(r.out.empty()) << binary << ": " << r.out;
      EXPECT_TRUE(r.err.empty()) << binary << ": " << r.err;
      if (terminal) {
        EXPECT_TRUE(SameTerminalSettings(r.tty_before, r.tty_after)) << binary;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, Ending, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == SIGTERM ? "Sigterm" : "Sighup");
                         });

}  // namespace
