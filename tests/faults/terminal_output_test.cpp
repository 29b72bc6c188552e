// SPDX-License-Identifier: GPL-2.0-or-later
// What the real binaries leave on the terminal and on standard error: the
// echo's colours follow the environment (NO_COLOR, TERM=dumb), an echo that
// cannot be written ends with exit code 74 and a message, a run stopped by
// --max-time says so, and Ctrl-C shows "^C" once, the program's own.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/echo.h"
#include "tests/faults/process.h"

namespace {

using faults::kTika;
using faults::kUmzug;
using faults::ProcessResult;
using faults::ProcessSpec;
using faults::RunProcess;

// umzug's notice, ended by a key at half a second.
ProcessSpec UmzugRun() {
  ProcessSpec spec;
  spec.args = {kUmzug, "--headless", "--key=500:Enter"};
  return spec;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Colours, WhenTheEnvironmentAllowsThem) {
  struct Case {
    bool terminal;
    const char* term;
    const char* no_color;
    bool colours;
  };
  for (const Case c : {Case{true, "xterm", nullptr, true}, Case{true, nullptr, nullptr, true},
                       Case{true, "xterm", "", true}, Case{true, "xterm", "1", false},
                       Case{true, "dumb", nullptr, false}, Case{false, "xterm", nullptr, false}})
    EXPECT_EQ(host::WantColours(c.terminal, c.term, c.no_color), c.colours)
        << c.terminal << " TERM=" << (c.term ? c.term : "(unset)")
        << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)");
}

TEST(Colours, OnATerminalOnlyWhenNotRefused) {
  struct Case {
    std::string env;
    bool colours;
  };
  for (const Case& c :
       {Case{"TERM=xterm", true}, Case{"NO_COLOR=1", false}, Case{"TERM=dumb", false}}) {
    ProcessSpec spec = UmzugRun();
    spec.terminal = true;
    spec.env = {c.env};
    if (c.env.rfind("NO_COLOR", 0) == 0) spec.env.push_back("TERM=xterm");
    const ProcessResult r = RunProcess(spec);
    ASSERT_TRUE(r.exited && r.exit_code == 0) << c.env << ": exit " << r.exit_code;
    EXPECT_NE(r.out.find("Beachten Sie bitte"), std::string::npos) << c.env << ": " << r.out;
    EXPECT_EQ(r.out.find("\x1b[") != std::string::npos, c.colours) << c.env << ": " << r.out;
  }
}

TEST(EchoOutput, AFullDiskIsReportedWithExitCode74) {
  for (const std::string& binary : {kTika, kUmzug}) {
    const ProcessResult r = faults::RunArgs(
        {"/bin/sh", "-c", "exec \"$0\" --headless --key=3000:Enter >/dev/full", binary});
    ASSERT_TRUE(r.exited) << binary << ": signal " << r.term_signal;
    EXPECT_EQ(r.exit_code, 74) << binary << ": " << r.err;
    EXPECT_NE(r.err.find("cannot write the text screen to standard output: No space left"),
              std::string::npos)
        << binary << ": " << r.err;
    EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
  }
}

// One wording in the window and headless (tests/window/window_run_test.cpp),
// which says whether --max-time gave the limit.
TEST(TimeLimit, AStoppedRunSaysSo) {
  struct Case {
    std::string limit;
    std::string line;
  };
  const Case cases[] = {
      {"", "tika: stopped at the default time limit of 600000 ms (--max-time sets another)\n"},
      {"--max-time=2500", "tika: stopped at the time limit of 2500 ms (--max-time=2500)\n"},
  };
  for (const Case& c : cases) {
    ProcessSpec spec;
    spec.args = {kTika, "--headless", "--date=1995-03-05", "1996"};
    if (!c.limit.empty()) spec.args.push_back(c.limit);
    const ProcessResult r = RunProcess(spec);
    ASSERT_TRUE(r.exited) << c.limit;
    EXPECT_EQ(r.exit_code, 124) << c.limit;
    EXPECT_EQ(r.err, c.line) << c.limit;
  }
  // A run that ends on its own says nothing.
  const ProcessResult r = RunProcess(UmzugRun());
  EXPECT_TRUE(r.exited && r.exit_code == 0);
  EXPECT_EQ(r.err, "");
}

// The terminal echoes no "^C" of its own: the only one is the program's.
TEST(CtrlC, ShowsOnce) {
  for (const std::string& binary : {kTika, kUmzug}) {
    ProcessSpec spec;
    spec.args = {binary, "--headless", "--max-time=999999999999"};
    spec.terminal = true;
    spec.terminal_echo = true;
    spec.env = {"TERM=xterm"};
    spec.tty_bytes = {{300, "\x03"}};
    const ProcessResult r = RunProcess(spec);
    ASSERT_FALSE(r.hung) << binary;
    EXPECT_TRUE(r.exited && r.exit_code == 255) << binary << ": exit " << r.exit_code;
    EXPECT_EQ(Count(r.out, "^C"), 1u) << binary << ": " << r.out;
    EXPECT_TRUE(r.tty_before.c_lflag & ECHOCTL) << "the test's terminal echoes control keys";
    EXPECT_EQ(r.tty_before.c_lflag, r.tty_after.c_lflag) << binary;
  }
}

}  // namespace
