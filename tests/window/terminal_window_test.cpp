// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host in a real terminal on the test's own X server: xterm as
// a VT340 (sixel). What its window shows, read back from the server, is one
// of the headless frames of the same run, within 1 per channel (sixel
// colours are whole percents); a key typed there ends the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/window/real_window.h"

namespace window_test {
namespace {

constexpr char kXterm[] = "/usr/bin/xterm";
constexpr char kTmux[] = "/usr/bin/tmux";

// Where the sixel picture is in xterm's window: 110x40 cells of 6x13 pixels
// ("fixed"), inside a border of 2; the 640x480 picture at a scale of 1,
// centred above the last row (cell 1,1).
constexpr int kColumns = 110, kRows = 40;
constexpr int kPictureX = 2 + 1 * 6, kPictureY = 2 + 1 * 13;

// How many pixels of `frame` the window shows otherwise than within 1.
int Wrong(const Picture& window, const Picture& frame) {
  if (window.width < kPictureX + frame.width || window.height < kPictureY + frame.height)
    return frame.width * frame.height;
  int wrong = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const Rgb w = window.At(kPictureX + x, kPictureY + y), f = frame.At(x, y);
      if (std::abs(w.r - f.r) > 1 || std::abs(w.g - f.g) > 1 || std::abs(w.b - f.b) > 1) ++wrong;
    }
  }
  return wrong;
}

// Directly in xterm, or inside tmux in xterm (passthrough on, no status
// line, so that the pane is the whole window).
class TerminalWindow : public RealWindow, public testing::WithParamInterface<bool> {};

TEST_P(TerminalWindow, XtermShowsTheCalendarAsSixels) {
  if (access(kXterm, X_OK) != 0) GTEST_SKIP() << "xterm is not installed";
  const bool tmux = GetParam();
  if (tmux && access(kTmux, X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::vector<std::string> args = {"--date=1995-03-05", "--time=10:00", "1996"};
  // The calendar with the figure walking: a frame every 10 ms.
  const std::vector<Picture> frames = HeadlessFrames(kTika, args, 3000, 6000, 10, 7000);
  ASSERT_FALSE(frames.empty());
  std::vector<std::string> run = {kXterm,
                                  "-ti",
                                  "vt340",
                                  "-fn",
                                  "fixed",
                                  "-geometry",
                                  std::to_string(kColumns) + "x" + std::to_string(kRows),
                                  "-xrm",
                                  "XTerm*allowWindowOps: false",
                                  "-e",
                                  kTika,
                                  "--terminal"};
  run.insert(run.end(), args.begin(), args.end());
  bool seen = false;
  int best = -1;
  const ProcessResult r = RunWindowed(
      run,
      [&](Run& w) {
        WaitUntil(w, 4000);
        // Captured until it shows one of the frames.
        WaitFor(
            [&] {
              Picture shot;
              if (!x_->Capture(w.window, shot)) return false;
              for (const Picture& f : frames) {
                const int wrong = Wrong(shot, f);
                if (best < 0 || wrong < best) best = wrong;
                if (wrong == 0) return true;
              }
              return false;
            },
            4000);
        x_->Focus(w.window);
        x_->Type({"space"});
      },
      seen);
  ASSERT_TRUE(seen) << "no xterm window";
  EXPECT_EQ(best, 0) << "pixels off by more than 1 in the closest frame";
  EXPECT_FALSE(r.hung);
  EXPECT_TRUE(r.exited) << "xterm did not end after the key";
}

INSTANTIATE_TEST_SUITE_P(Xterm, TerminalWindow, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "InsideTmux" : "Alone");
                         });

}  // namespace
}  // namespace window_test
