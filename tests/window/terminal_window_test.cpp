// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host in real terminals on the test's own X server: xterm as
// a VT340 (sixel), alone and inside tmux, and kitty (its graphics protocol,
// on Mesa's software GL). What their windows show, read back from the
// server, is one of the headless frames of the same run: within 1 per
// channel as sixels (sixel colours are whole percents), and as kitty scales
// it, between the frame pixels around each window pixel; a key typed there
// ends the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

// The marquee in xterm: the picture covers xterm's white background (the
// marquee's own is black), and a key typed there ends it.
TEST_F(RealWindow, XtermShowsTheMarqueeUntilAKey) {
  if (access(kXterm, X_OK) != 0) GTEST_SKIP() << "xterm is not installed";
  const std::vector<std::string> run = {kXterm,
                                        "-ti",
                                        "vt340",
                                        "-fn",
                                        "fixed",
                                        "-geometry",
                                        std::to_string(kColumns) + "x" + std::to_string(kRows),
                                        "-e",
                                        kUmzug,
                                        "--terminal"};
  bool seen = false, drawn = false;
  long long ended = 0;
  const ProcessResult r = RunWindowed(
      run,
      [&](Run& w) {
        WaitUntil(w, 2000);
        drawn = WaitFor(
            [&] {
              Picture shot;
              if (!x_->Capture(w.window, shot)) return false;
              int coloured = 0;
              for (int y = kPictureY; y < kPictureY + 480 && y < shot.height; ++y)
                for (int x = kPictureX; x < kPictureX + 640 && x < shot.width; ++x)
                  coloured += !(shot.At(x, y) == Rgb{255, 255, 255});
              return coloured > 640 * 480 * 9 / 10;
            },
            4000);
        x_->Focus(w.window);
        x_->Type({"space"});
        ended = w.Elapsed();
      },
      seen);
  ASSERT_TRUE(seen) << "no xterm window";
  EXPECT_TRUE(drawn) << "no picture in the window";
  EXPECT_FALSE(r.hung);
  EXPECT_TRUE(r.exited) << "xterm did not end after the key";
  EXPECT_GT(ended, 0);
}

constexpr char kKitty[] = "/usr/bin/kitty";

// The rectangle of `shot` that is not kitty's black background.
struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};
Box Drawn(const Picture& shot) {
  Box b{shot.width, shot.height, -1, -1};
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) == Rgb{0, 0, 0}) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

// Pixels of the box that are not between the frame pixels around the point
// they show (a channel off by more than 1 beyond their lowest or highest).
int WrongScaled(const Picture& shot, const Box& b, const Picture& frame) {
  int wrong = 0;
  for (int y = 0; y < b.h(); ++y) {
    const double fy = (y + 0.5) * frame.height / b.h() - 0.5;
    const int ya = std::clamp(int(std::floor(fy)), 0, frame.height - 1);
    const int yb = std::clamp(ya + 1, 0, frame.height - 1);
    for (int x = 0; x < b.w(); ++x) {
      const double fx = (x + 0.5) * frame.width / b.w() - 0.5;
      const int xa = std::clamp(int(std::floor(fx)), 0, frame.width - 1);
      const int xb = std::clamp(xa + 1, 0, frame.width - 1);
      const Rgb c[4] = {frame.At(xa, ya), frame.At(xb, ya), frame.At(xa, yb), frame.At(xb, yb)};
      const Rgb got = shot.At(b.x0 + x, b.y0 + y);
      const auto off = [&](auto channel) {
        int lo = 255, hi = 0;
        for (const Rgb& n : c) {
          lo = std::min(lo, int(channel(n)));
          hi = std::max(hi, int(channel(n)));
        }
        const int v = channel(got);
        return v < lo - 1 || v > hi + 1;
      };
      if (off([](const Rgb& p) { return p.r; }) || off([](const Rgb& p) { return p.g; }) ||
          off([](const Rgb& p) { return p.b; }))
        ++wrong;
    }
  }
  return wrong;
}

// Directly in kitty, or inside tmux in kitty.
class KittyWindow : public RealWindow, public testing::WithParamInterface<bool> {};

TEST_P(KittyWindow, ShowsTheCalendarByItsGraphicsProtocol) {
  if (access(kKitty, X_OK) != 0) GTEST_SKIP() << "kitty is not installed";
  const bool tmux = GetParam();
  if (tmux && access(kTmux, X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::vector<std::string> args = {"--date=1995-03-05", "--time=10:00", "1996"};
  const std::vector<Picture> frames = HeadlessFrames(kTika, args, 3000, 6000, 10, 7000);
  ASSERT_FALSE(frames.empty());
  std::vector<std::string> run = {kKitty,
                                  "--config",
                                  "NONE",
                                  "-o",
                                  "remember_window_size=no",
                                  "-o",
                                  "initial_window_width=110c",
                                  "-o",
                                  "initial_window_height=40c",
                                  "-o",
                                  "window_padding_width=0",
                                  "-o",
                                  "background=#000000",
                                  "-e"};
  if (tmux) {
    const std::string conf = dir.Path("tmux.conf");
    FILE* f = std::fopen(conf.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("set -g allow-passthrough on\nset -g status off\n", f);
    std::fclose(f);
    run.insert(run.end(), {kTmux, "-S", dir.Path("tmux.socket"), "-f", conf, "new-session"});
  }
  // tmux does not pass kitty's answer to the graphics query back to the
  // pane: inside tmux the way is given.
  run.insert(run.end(), {kTika, tmux ? "--terminal=kitty" : "--terminal"});
  run.insert(run.end(), args.begin(), args.end());
  bool seen = false;
  int best = -1;
  Box box;
  const ProcessResult r = RunWindowed(run,
                                      [&](Run& w) {
                                        WaitUntil(w, 4000);
                                        WaitFor(
                                            [&] {
                                              Picture shot;
                                              if (!x_->Capture(w.window, shot)) return false;
                                              box = Drawn(shot);
                                              if (box.w() < 320 || box.h() < 240) return false;
                                              for (const Picture& f : frames) {
                                                const int wrong = WrongScaled(shot, box, f);
                                                if (best < 0 || wrong < best) best = wrong;
                                                if (wrong == 0) return true;
                                              }
                                              return false;
                                            },
                                            6000);
                                        x_->Focus(w.window);
                                        x_->Type({"space"});
                                      },
                                      seen, "", {"LIBGL_ALWAYS_SOFTWARE=1"});
  ASSERT_TRUE(seen) << "no kitty window";
  EXPECT_EQ(best, 0) << "pixels outside their neighbours in the closest frame; picture " << box.w()
                     << "x" << box.h();
  // 4:3 to the nearest cell.
  EXPECT_NEAR(double(box.w()) / box.h(), 4.0 / 3.0, 0.05);
  EXPECT_FALSE(r.hung);
  EXPECT_TRUE(r.exited) << "kitty did not end after the key";
}

INSTANTIATE_TEST_SUITE_P(Kitty, KittyWindow, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "InsideTmux" : "Alone");
                         });

INSTANTIATE_TEST_SUITE_P(Xterm, TerminalWindow, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "InsideTmux" : "Alone");
                         });

}  // namespace
}  // namespace window_test
