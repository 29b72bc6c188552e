// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows build in a console under Wine (Wine's console on a terminal of
// the test's own): Ctrl-C typed there is Ctrl-Break for the program, which
// ends with 255 and "^C" on its text screen, as on Linux.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/faults/process.h"

namespace {

TEST(WineConsole, CtrlCIsCtrlBreak) {
  const char* wine = std::getenv("TU_WINE");
  const char* programs = std::getenv("TU_WINDOWS_PROGRAMS");
  ASSERT_TRUE(wine && programs) << "run through tests/windows/run.sh";
  faults::ProcessSpec spec;
  spec.args = {wine, std::string(programs) + "/umzug.exe", "--headless", "--max-time=999999999999"};
  spec.terminal = true;
  // Long after Wine has started the program (its first start takes seconds).
  spec.tty_bytes = {{5000, "\x03"}};
  const faults::ProcessResult r = faults::RunProcess(spec);
  ASSERT_FALSE(r.hung) << "Ctrl-C did not end the program: " << r.out;
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 255) << r.out;
  EXPECT_NE(r.out.find("^C"), std::string::npos) << r.out;
}

}  // namespace
