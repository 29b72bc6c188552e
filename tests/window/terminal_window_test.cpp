// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host in real terminals on the test's own X server: xterm as
// a VT340 (sixel), and kitty (its graphics protocol, on Mesa's software GL),
// alone and inside tmux. What their windows show, read back from the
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
#include <functional>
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

const std::vector<std::string> kArgs = {"--date=1995-03-05", "--time=10:00", "1996"};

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

// Runs the program inside tmux (passthrough on, no status line, so that the
// pane is the whole window): tmux's arguments before the program's.
void AddTmux(std::vector<std::string>& run, const TempDir& dir) {
  const std::string conf = dir.Path("tmux.conf");
  if (FILE* f = std::fopen(conf.c_str(), "w")) {
    std::fputs("set -g allow-passthrough on\nset -g status off\n", f);
    std::fclose(f);
  }
  run.insert(run.end(), {kTmux, "-S", dir.Path("tmux.socket"), "-f", conf, "new-session"});
}

// The window of `run` captured from `from_ms` on until `wrong` gives 0 for
// it and one of `frames` (or `timeout_ms` passes), then a space typed into
// it; `best` is the fewest wrong pixels seen.
ProcessResult ShowsOneOf(RealWindow& test, testing_support::XClient& x,
                         const std::vector<std::string>& run, const std::vector<std::string>& env,
                         const std::vector<Picture>& frames,
                         const std::function<int(const Picture&, const Picture&)>& wrong,
                         bool& seen, int& best) {
  best = -1;
  return test.RunWindowed(
      run,
      [&](RealWindow::Run& w) {
        RealWindow::WaitUntil(w, 4000);
        RealWindow::WaitFor(
            [&] {
              Picture shot;
              if (!x.Capture(w.window, shot)) return false;
              for (const Picture& f : frames) {
                const int n = wrong(shot, f);
                if (best < 0 || n < best) best = n;
                if (n == 0) return true;
              }
              return false;
            },
            6000);
        x.Focus(w.window);
        x.Type({"space"});
      },
      seen, "", env);
}

// xterm as a VT340 of kColumns x kRows cells running `binary` in it,
// inside tmux when `tmux` (tmux's arguments from `dir`).
std::vector<std::string> XtermRunning(const std::string& binary, bool tmux = false,
                                      const TempDir* dir = nullptr) {
  std::vector<std::string> run = {kXterm,
                                  "-ti",
                                  "vt340",
                                  "-fn",
                                  "fixed",
                                  "-geometry",
                                  std::to_string(kColumns) + "x" + std::to_string(kRows),
                                  "-e"};
  if (tmux) AddTmux(run, *dir);
  run.insert(run.end(), {binary, "--terminal"});
  return run;
}

// The calendar with the figure walking: the headless frames every 10 ms,
// each picture once (the figure stands still between its steps), so that a
// capture is compared with few frames and the next capture comes soon.
std::vector<Picture> CalendarFrames() {
  std::vector<Picture> frames = HeadlessFrames(kTika, kArgs, 3000, 6000, 10, 7000);
  const auto same = [](const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
  };
  frames.erase(std::unique(frames.begin(), frames.end(), same), frames.end());
  return frames;
}

// A terminal's test, directly in the terminal or inside tmux in it (the
// parameter).
class InTerminal : public RealWindow, public testing::WithParamInterface<bool> {
 protected:
  // What of `terminal` and tmux (when inside it) is not installed, or "".
  std::string Missing(const char* terminal) const {
    if (access(terminal, X_OK) != 0) return std::string(terminal) + " is not installed";
    if (GetParam() && access(kTmux, X_OK) != 0) return "tmux is not installed";
    return "";
  }
};

std::string WhereName(const testing::TestParamInfo<bool>& i) {
  return i.param ? "InsideTmux" : "Alone";
}

class XtermWindow : public InTerminal {};

TEST_P(XtermWindow, ShowsTheCalendarAsSixels) {
  if (const std::string missing = Missing(kXterm); !missing.empty()) GTEST_SKIP() << missing;
  const bool tmux = GetParam();
  TempDir dir;
  const std::vector<Picture> frames = CalendarFrames();
  ASSERT_GT(frames.size(), 1u) << "the figure does not walk";
  std::vector<std::string> run = XtermRunning(kTika, tmux, &dir);
  run.insert(run.end(), kArgs.begin(), kArgs.end());
  bool seen = false;
  int best = -1;
  const ProcessResult r = ShowsOneOf(*this, *x_, run, {}, frames, Wrong, seen, best);
  ASSERT_TRUE(seen) << "no xterm window";
  EXPECT_EQ(best, 0) << "pixels off by more than 1 in the closest frame";
  EXPECT_FALSE(r.hung);
  EXPECT_TRUE(r.exited) << "xterm did not end after the key";
}

INSTANTIATE_TEST_SUITE_P(Xterm, XtermWindow, testing::Values(false, true), WhereName);

// The marquee in xterm: the picture covers xterm's white background (the
// marquee's own is black), and a key typed there ends it.
TEST_F(RealWindow, XtermShowsTheMarqueeUntilAKey) {
  if (access(kXterm, X_OK) != 0) GTEST_SKIP() << "xterm is not installed";
  const std::vector<std::string> run = XtermRunning(kUmzug);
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

class KittyWindow : public InTerminal {};

TEST_P(KittyWindow, ShowsTheCalendarByItsGraphicsProtocol) {
  if (const std::string missing = Missing(kKitty); !missing.empty()) GTEST_SKIP() << missing;
  const bool tmux = GetParam();
  TempDir dir;
  const std::vector<Picture> frames = CalendarFrames();
  ASSERT_GT(frames.size(), 1u) << "the figure does not walk";
  std::vector<std::string> run = {kKitty, "--config", "NONE"};
  for (const char* option :
       {"remember_window_size=no", "initial_window_width=110c", "initial_window_height=40c",
        "window_padding_width=0", "background=#000000"})
    run.insert(run.end(), {"-o", option});
  run.push_back("-e");
  if (tmux) AddTmux(run, dir);
  run.insert(run.end(), {kTika, "--terminal"});
  run.insert(run.end(), kArgs.begin(), kArgs.end());
  bool seen = false;
  int best = -1;
  Box box;
  const auto wrong = [&box](const Picture& shot, const Picture& frame) {
    box = Drawn(shot);
    if (box.w() < 320 || box.h() < 240) return frame.width * frame.height;
    return WrongScaled(shot, box, frame);
  };
  const ProcessResult r =
      ShowsOneOf(*this, *x_, run, {"LIBGL_ALWAYS_SOFTWARE=1"}, frames, wrong, seen, best);
  ASSERT_TRUE(seen) << "no kitty window";
  EXPECT_EQ(best, 0) << "pixels outside their neighbours in the closest frame; picture " << box.w()
                     << "x" << box.h();
  // 4:3 to the nearest cell.
  EXPECT_NEAR(double(box.w()) / box.h(), 4.0 / 3.0, 0.05);
  EXPECT_FALSE(r.hung);
  EXPECT_TRUE(r.exited) << "kitty did not end after the key";
}

INSTANTIATE_TEST_SUITE_P(Kitty, KittyWindow, testing::Values(false, true), WhereName);

}  // namespace
}  // namespace window_test
