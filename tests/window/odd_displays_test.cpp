// SPDX-License-Identifier: GPL-2.0-or-later
// Limits on the process that stop a window: too little address space and
// too few open files. Each ends in the program's own one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/real_window.h"

namespace window_test {
namespace {

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// Limits on the process: the message names them, not a missing SDL2 or a
// missing server.
TEST_F(RealWindow, ResourceLimitsAreNamedAsTheCause) {
  const std::string prlimit = testing_support::FindInPath("prlimit");
  if (prlimit.empty()) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  struct Case {
    const char* limit;
    std::string starts;
  };
  const Case cases[] = {
      // 20 MB of address space: the libraries SDL2 brings cannot be mapped.
      {"--as=20480000", "umzug: cannot open a window (could not load SDL2: "},
      // Standard input, output, error and one more: the window takes two
      // connections to the server.
      {"--nofile=4", "umzug: cannot open a window (cannot connect to the X server on display " +
                         server_->display() + ": Too many open files); use --headless"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    faults::ProcessSpec spec;
    spec.args = {prlimit, c.limit, "--", kUmzug, "--max-time=5000"};
    spec.env = {"DISPLAY=" + server_->display(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    const ProcessResult r = faults::RunProcess(spec);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
    EXPECT_TRUE(faults::FirstLine(r.err).starts_with(c.starts)) << r.err;
    EXPECT_FALSE(Contains(r.err, "not installed")) << r.err;
    EXPECT_FALSE(Contains(r.err, "no X server answers")) << r.err;
  }
}

}  // namespace
}  // namespace window_test
