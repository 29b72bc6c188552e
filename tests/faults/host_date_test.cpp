// SPDX-License-Identifier: GPL-2.0-or-later
// A host whose date lies outside the DOS years (before 1980, after 2099), on
// the real binaries run headless with a fake wall clock
// (tests/support/fake_wall_clock.h): tika, which reads the date, asks for
// --date; umzug, which never reads it, runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/faults/process.h"
#include "tests/support/fake_wall_clock.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_dir.h"

namespace {

struct HostYear {
  int year;
  const char* start_s;  // noon UTC on a day of that year, in seconds since 1970
};

const HostYear kYears[] = {
    {1979, "299592000"},   // 1979-06-30
    {2100, "4107585600"},  // 2100-03-01
};

class HostDate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::FindInPath("cc").empty()) {
      GTEST_SKIP() << "no C compiler to build the wall-clock shim";
    }
    std::string why;
    const std::optional<std::string> shim = testing_support::BuildFakeWallClock(dir_.path(), why);
    ASSERT_TRUE(shim) << why;
    shim_ = *shim;
  }

  faults::ProcessResult Run(const HostYear& y, std::vector<std::string> args) {
    faults::ProcessSpec spec;
    spec.args = std::move(args);
    spec.env = {"LD_PRELOAD=" + shim_, "TZ=UTC", std::string("TU_FAKE_WALL_START_S=") + y.start_s,
                "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    return faults::RunProcess(spec);
  }

  testing_support::TempDir dir_;
  std::string shim_;
};

TEST_F(HostDate, AProgramThatNeverReadsItRuns) {
  for (const HostYear& y : kYears) {
    const faults::ProcessResult r = Run(y, {faults::kUmzug, "--headless", "--key=200:Enter"});
    EXPECT_TRUE(r.exited && r.exit_code == 0) << y.year << ": " << r.err;
    EXPECT_EQ(r.err, "") << y.year;
    EXPECT_NE(r.out.find("Beachten Sie bitte die neue Anschrift"), std::string::npos) << r.out;
  }
}

TEST_F(HostDate, AProgramThatReadsItAsksForOne) {
  for (const HostYear& y : kYears) {
    const faults::ProcessResult r =
        Run(y, {faults::kTika, "--headless", "--key=3000:Enter", "1996"});
    EXPECT_TRUE(r.exited && r.exit_code == 2) << y.year << ": " << r.err;
    EXPECT_EQ(r.err, "tika: the host's date (year " + std::to_string(y.year) +
                         ") is outside the DOS range 1980..2099; give one with --date\n"
                         "Try 'tika --help'.\n");
    EXPECT_EQ(r.out, "");
    // With a date given it runs.
    const faults::ProcessResult dated =
        Run(y, {faults::kTika, "--headless", "--date=1995-03-05", "--key=3000:Enter", "1996"});
    EXPECT_TRUE(dated.exited && dated.exit_code == 0) << y.year << ": " << dated.err;
  }
}

}  // namespace
