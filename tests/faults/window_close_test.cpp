// SPDX-License-Identifier: GPL-2.0-or-later
// Closing the window ends the program at once with exit code 255, and SIGTERM
// ends a windowed program at once too. Needs Xvfb (skipped without it); the
// window is closed as a window manager closes it, with a WM_DELETE_WINDOW
// message.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/faults/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

namespace {

using faults::kTika;
using faults::kUmzug;
using faults::ProcessResult;
using faults::ProcessSpec;
using faults::RunProcess;

// The executable `name` in PATH, or nothing.
std::optional<std::string> FindOnPath(const std::string& name) {
  std::string found = testing_support::FindInPath(name);
  if (found.empty()) return std::nullopt;
  return found;
}

class WindowFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto xvfb = FindOnPath("Xvfb");
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    server_.emplace(*xvfb, "1600x1200x24");
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    x_.emplace(server_->display());
    if (!x_->ok()) GTEST_SKIP() << x_->reason();
  }

  // Runs the program in a window; once its window is there, `act` is called
  // with the window and the pid (once).
  ProcessResult RunWindowed(const std::string& binary,
                            const std::function<void(unsigned long, pid_t)>& act,
                            bool& window_seen) {
    ProcessSpec spec;
    // A key long after the test: a program that is still running then did
    // not end at once.
    spec.args = {binary, "--key=60000:Enter", "--scale=1"};
    // Under LeakSanitizer: what system libraries keep to the end is not ours.
    spec.env = {"DISPLAY=" + server_->display(),
                "LSAN_OPTIONS=suppressions=" TU_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0"};
    spec.hang_guard_ms = 30'000;
    spec.while_running = [&](pid_t pid) {
      const unsigned long w = x_->WindowOfPid(pid);
      if (!w) return false;
      window_seen = true;
      act(w, pid);
      return true;
    };
    return RunProcess(spec);
  }

  std::optional<testing_support::Xvfb> server_;
  std::optional<testing_support::XClient> x_;
};

TEST_F(WindowFaults, ClosingTheWindowEndsTheProgramWith255) {
  for (const std::string& binary : {kTika, kUmzug}) {
    bool seen = false;
    const ProcessResult r = RunWindowed(
        binary, [&](unsigned long w, pid_t) { x_->Close(w); }, seen);
    ASSERT_TRUE(seen) << binary << ": no window appeared; stderr: " << r.err;
    ASSERT_FALSE(r.hung) << binary << " did not end when its window was closed";
    EXPECT_TRUE(r.exited && r.exit_code == 255) << binary << ": exit " << r.exit_code << ", signal "
                                                << r.term_signal << "; stderr: " << r.err;
  }
}

TEST_F(WindowFaults, SigtermEndsAWindowedProgramAtOnce) {
  for (const std::string& binary : {kTika, kUmzug}) {
    bool seen = false;
    const ProcessResult r = RunWindowed(
        binary, [](unsigned long, pid_t pid) { kill(pid, SIGTERM); }, seen);
    ASSERT_TRUE(seen) << binary << ": no window appeared; stderr: " << r.err;
    ASSERT_FALSE(r.hung);
    EXPECT_TRUE(r.exited && r.exit_code == 128 + SIGTERM) << binary << ": exit " << r.exit_code;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST_F(WindowFaults, SigintIsCtrlBreakInAWindowToo) {
  for (const std::string& binary : {kTika, kUmzug}) {
    bool seen = false;
    const ProcessResult r = RunWindowed(
        binary, [](unsigned long, pid_t pid) { kill(pid, SIGINT); }, seen);
    ASSERT_TRUE(seen) << binary;
    ASSERT_FALSE(r.hung);
    EXPECT_TRUE(r.exited && r.exit_code == 255) << binary << ": exit " << r.exit_code;
    EXPECT_EQ(r.out.substr(0, 2), "^C") << r.out;
  }
}

}  // namespace
