// SPDX-License-Identifier: GPL-2.0-or-later
// What the X server shows of the programs' windows, compared with the
// headless frames of the same moments, and keys typed into the windows
// through XTest.
#include "tests/window/real_window.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace window_test {
namespace {

const std::string kBoxTitle = "*** TIKA ***";
const std::string kNotice = "Beachten Sie bitte die neue Anschrift";

std::vector<std::string> Args(const std::string& binary, std::vector<std::string> options,
                              const std::vector<std::string>& rest) {
  options.insert(options.begin(), binary);
  options.insert(options.end(), rest.begin(), rest.end());
  return options;
}

// Both ways of drawing: on the CPU, and through SDL's GPU renderer (under
// Xvfb an OpenGL renderer in software, but the same calls as on a GPU).
class EachRenderer : public RealWindow, public ::testing::WithParamInterface<std::string> {
 protected:
  std::string Renderer() const { return "--renderer=" + GetParam(); }
  // A run that could not have the GPU path says so; it then tests nothing new.
  bool NoGpu(const ProcessResult& r) const {
    return GetParam() == "gpu" && r.err.find("no GPU renderer") != std::string::npos;
  }
};

INSTANTIATE_TEST_SUITE_P(Renderers, EachRenderer, ::testing::Values("cpu", "gpu"),
                         [](const auto& info) { return info.param; });

TEST_P(EachRenderer, CalendarAsHeadlessAndEndsOnATypedKey) {
  const std::vector<Picture> frames = HeadlessFrames(kTika, kCalendar1996, 3000, 9000, 50, 10000);
  ASSERT_EQ(frames.size(), 121u);
  bool seen = false;
  int shown = -1;
  std::string why;
  const ProcessResult r = RunWindowed(
      Args(kTika, {"--scale=1", Renderer()}, kCalendar1996),
      [&](Run& run) {
        WaitUntil(run, 4000);
        shown = WaitUntilShown(run.window, frames, Scaling::kExact, 4000, why);
        x_->Focus(run.window);
        x_->Type({"Return"});
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  if (NoGpu(r)) GTEST_SKIP() << r.err;
  EXPECT_GE(shown, 0) << why;
  ASSERT_FALSE(r.hung) << "the typed key did not end the calendar";
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(kBoxTitle), std::string::npos) << r.out;
}

TEST_P(EachRenderer, TextScreenAsHeadless) {
  // The greeting stands still for its first half second.
  const std::vector<Picture> frames = HeadlessFrames(kTika, kCalendar1996, 0, 500, 25, 3000);
  ASSERT_EQ(frames.size(), 21u);
  ASSERT_EQ(frames[0].width, 720);
  bool seen = false;
  std::vector<Picture> shots;
  const ProcessResult r = RunWindowed(
      Args(kTika, {"--scale=2", Renderer()}, kCalendar1996),
      [&](Run& run) {
        shots = CaptureFor(run.window, 500);
        kill(run.pid, SIGTERM);
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  if (NoGpu(r)) GTEST_SKIP() << r.err;
  ASSERT_FALSE(shots.empty());
  std::string why;
  int shown = -1;
  for (const Picture& shot : shots) {
    if (shown < 0) shown = FindShown(shot, frames, {0, 0, 0}, Scaling::kFiltered, &why);
  }
  EXPECT_GE(shown, 0) << why;
}

TEST_P(EachRenderer, MarqueeAsHeadlessAndEndsOnATypedKey) {
  // Every frame of the marquee's first four seconds (70 Hz: one in every
  // 14.3 ms). Frames go by the retrace: a slow run is behind the wall clock.
  const std::vector<Picture> frames = HeadlessFrames(kUmzug, {}, 0, 4200, 7, 5000);
  ASSERT_EQ(frames.size(), 601u);
  ASSERT_EQ(frames[0].width, 320);
  bool seen = false;
  int shown = -1;
  std::string why;
  const ProcessResult r = RunWindowed(
      {kUmzug, "--scale=2", Renderer()},
      [&](Run& run) {
        WaitUntil(run, 2300);
        shown = WaitUntilShown(run.window, frames, Scaling::kFiltered, 1500, why);
        x_->Focus(run.window);
        x_->Type({"Return"});
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  if (NoGpu(r)) GTEST_SKIP() << r.err;
  EXPECT_GE(shown, 0) << why;
  ASSERT_FALSE(r.hung) << "the typed key did not end the marquee";
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(kNotice), std::string::npos) << r.out;
}

TEST_F(RealWindow, PrintScreenSavesWhatTheWindowShows) {
  const std::vector<Picture> frames = HeadlessFrames(kTika, kCalendar1996, 3000, 9000, 50, 10000);
  TempDir dir;
  const std::string file = dir.Path("tika-0001.png");
  bool seen = false;
  Picture before, after, saved;
  bool written = false;
  const ProcessResult r = RunWindowed(
      Args(kTika, {"--scale=1"}, kCalendar1996),
      [&](Run& run) {
        WaitUntil(run, 4000);
        std::string why;
        WaitUntilShown(run.window, frames, Scaling::kExact, 4000, why);
        x_->Focus(run.window);
        x_->Capture(run.window, before);
        x_->Type({"Print"});
        written = WaitFor([&] { return testing_support::ReadPng(file, saved); }, 5000);
        x_->Capture(run.window, after);
        x_->Type({"Return"});
      },
      seen, dir.Path(""));
  ASSERT_TRUE(seen) << r.err;
  ASSERT_TRUE(written) << "no " << file;
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.exit_code, 0) << "PrintScreen reached the program: " << r.err;
  // The file is a frame of the run, at the mode's own size, as the window shows it.
  bool is_frame = false;
  for (const Picture& f : frames)
    is_frame = is_frame || (f.width == saved.width && f.rgb == saved.rgb);
  EXPECT_TRUE(is_frame);
  const std::string a = Mismatch(before, saved, {0, 0, 0}, Scaling::kExact);
  const std::string b = Mismatch(after, saved, {0, 0, 0}, Scaling::kExact);
  EXPECT_TRUE(a.empty() || b.empty()) << a << "; " << b;
}

class BareServer : public RealWindow {
 protected:
  // 1400x1050: full screen, the picture is 2x 640x480 with a border.
  void SetUp() override { StartServer("1400x1050x24"); }
};

TEST_F(BareServer, AltEnterFillsTheScreenWithoutAWindowManagerAndBack) {
  const std::vector<Picture> frames = HeadlessFrames(kTika, kCalendar1996, 3000, 14000, 50, 15000);
  bool seen = false;
  int windowed = -1, full = -1, back = -1;
  std::optional<testing_support::WindowGeometry> small, large, again;
  std::string why_windowed, why_full, why_back;
  const ProcessResult r = RunWindowed(
      Args(kTika, {"--scale=1"}, kCalendar1996),
      [&](Run& run) {
        WaitUntil(run, 4000);
        windowed = WaitUntilShown(run.window, frames, Scaling::kExact, 4000, why_windowed);
        small = x_->Geometry(run.window);
        x_->Focus(run.window);
        x_->Type({"Alt_L", "Return"});
        const testing_support::WindowGeometry screen = x_->Screen();
        WaitFor([&] { return x_->Geometry(run.window) == screen; }, 3000);
        large = x_->Geometry(run.window);
        full = WaitUntilShown(run.window, frames, Scaling::kExact, 3000, why_full);
        x_->Focus(run.window);
        x_->Type({"Alt_L", "Return"});
        WaitFor([&] { return x_->Geometry(run.window)->w == small->w; }, 3000);
        again = x_->Geometry(run.window);
        back = WaitUntilShown(run.window, frames, Scaling::kExact, 3000, why_back);
        x_->Focus(run.window);
        x_->Type({"Return"});
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  EXPECT_GE(windowed, 0) << why_windowed;
  ASSERT_TRUE(large);
  EXPECT_EQ(*large, (testing_support::WindowGeometry{0, 0, 1400, 1050}));
  EXPECT_GE(full, 0) << why_full;
  ASSERT_TRUE(again && small);
  EXPECT_EQ(again->w, small->w);
  EXPECT_EQ(again->h, small->h);
  EXPECT_GE(back, 0) << why_back;
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.exit_code, 0) << "Alt+Enter reached the program: " << r.err;
}

}  // namespace
}  // namespace window_test
