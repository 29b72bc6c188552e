// SPDX-License-Identifier: GPL-2.0-or-later
// The host's wall clock jumping while tika runs in a window (under Xvfb):
// the DOS time follows the wall clock, while the pacing (fades, the main
// loop's waits) follows the monotonic clock and is not disturbed.
//
// The wall clock is faked for the real binary by a small preloaded library
// (tests/support/fake_wall_clock.h). Skipped without Xvfb or a C compiler.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/fonts.h"
#include "tests/faults/process.h"
#include "tests/support/fake_wall_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/xvfb.h"

namespace {

using faults::kTika;
using faults::ProcessResult;
using faults::ProcessSpec;
using faults::RunProcess;

// The executable `name` in PATH, or nothing.
std::optional<std::string> FindOnPath(const std::string& name) {
  std::string found = testing_support::FindInPath(name);
  if (found.empty()) return std::nullopt;
  return found;
}

// Ink of the clock: every channel dark.
bool Dark(const testing_support::Picture& s, int x, int y) {
  const testing_support::Rgb c = s.At(x, y);
  return c.r < 32 && c.g < 32 && c.b < 32;
}

// The five glyphs of the clock at (589, 16): ink where the 8x8 font has a
// set bit, the panel's face elsewhere.
bool ClockShows(const testing_support::Picture& s, const std::string& text, std::string& why) {
  if (s.width != 640 || s.height != 480) {
    why = "the screenshot is " + std::to_string(s.width) + "x" + std::to_string(s.height);
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = pc::kFont8x8[size_t(uint8_t(text[i])) * 8 + size_t(row)];
      for (int col = 0; col < 8; ++col) {
        const int x = 589 + int(i) * 8 + col, y = 16 + row;
        if (Dark(s, x, y) != (((bits << col) & 0x80) != 0)) {
          why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs from '" +
                text + "'";
          return false;
        }
      }
    }
  }
  return true;
}

class ClockJump : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = FindOnPath("Xvfb");
    if (!xvfb_) GTEST_SKIP() << "Xvfb is not installed";
    if (!FindOnPath("cc")) GTEST_SKIP() << "no C compiler to build the wall-clock shim";
    dir_ = ::testing::TempDir() + "tu_clock_jump_" + std::to_string(getpid());
    mkdir(dir_.c_str(), 0700);
    std::string why;
    const std::optional<std::string> shim = testing_support::BuildFakeWallClock(dir_, why);
    ASSERT_TRUE(shim) << why;
    shim_ = *shim;
    server_.emplace(*xvfb_, "1600x1200x24");
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    display_ = server_->display();
  }
  void TearDown() override {
    server_.reset();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  // tika in a window on a wall clock that starts at 2001-07-14 10:20:00 UTC,
  // jumps by 2 h 17 min at 6.5 s and back by 3 h 22 min at 9.0 s (both on the
  // process's monotonic time); screenshots at 5.5, 8.0 and 10.5 s of the
  // machine's clock, whose 0 is a little after the process start. The times
  // leave room for up to 1 s between the two, and for a main loop that starts
  // as late as 5.5 s (a sanitizer build in a busy machine; 2.5 s otherwise). A whole
  // number of hours would leave the minute, and so the panel, as it is.
  ProcessResult Run() {
    ProcessSpec spec;
    for (int i = 0; i < 3; ++i) shots_.push_back(dir_ + "/shot" + std::to_string(i) + ".png");
    spec.args = {kTika,
                 "--scale=1",
                 "--screenshot=5500:" + shots_[0],
                 "--screenshot=8000:" + shots_[1],
                 "--screenshot=10500:" + shots_[2],
                 "--key=10600:Enter",
                 "1996"};
    spec.env = {"DISPLAY=" + display_, "LD_PRELOAD=" + shim_, "TZ=UTC",
                "TU_FAKE_WALL_START_S=995106000",  // 2001-07-14 10:20:00 UTC
                "TU_FAKE_WALL_JUMP_AFTER_MS=6500",
                "TU_FAKE_WALL_JUMP_S=" + std::to_string(2 * 3600 + 17 * 60),
                "TU_FAKE_WALL_JUMP2_AFTER_MS=9000",
                "TU_FAKE_WALL_JUMP2_S=" + std::to_string(-(3 * 3600 + 22 * 60)),
                // A preloaded library ahead of the sanitizer runtime is fine here.
                "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    spec.hang_guard_ms = 60'000;
    return RunProcess(spec);
  }

  void ExpectClock(size_t shot, const std::string& text) {
    testing_support::Picture png;
    ASSERT_TRUE(testing_support::ReadPng(shots_.at(shot), png)) << "no screenshot " << shot;
    std::string why;
    EXPECT_TRUE(ClockShows(png, text, why)) << "screenshot " << shot << ": " << why;
  }

  std::optional<std::string> xvfb_;
  std::string display_, dir_, shim_;
  std::vector<std::string> shots_;
  std::optional<testing_support::Xvfb> server_;
};

// The DOS time follows each jump at the next pass; the waits do not: a wait
// paced by the wall clock would end at once after the jump forward and last
// hours after the jump back, while the run ends at its scripted key.
TEST_F(ClockJump, DosTimeFollowsTheWallClockPacingDoesNot) {
  const ProcessResult r = Run();
  ASSERT_FALSE(r.hung) << "tika did not end: a wait followed the wall clock";
  EXPECT_TRUE(r.exited && r.exit_code == 0) << "exit " << r.exit_code << "; " << r.err;
  ExpectClock(0, "10:20");
  ExpectClock(1, "12:37");
  ExpectClock(2, " 9:15");
}

}  // namespace
