// SPDX-License-Identifier: GPL-2.0-or-later
// A windowed run from start to end: --hold keeps the last screen until the
// user lets it go, --max-time ends a window too, screenshots of a window are
// those of a headless run, and a display that is not there or goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/window/real_window.h"

namespace window_test {
namespace {

const std::string kNotice = "Beachten Sie bitte die neue Anschrift";

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST_F(RealWindow, HoldKeepsTheLastScreenUntilAKeyAClickOrClosing) {
  // The notice, as the headless run ends on it.
  const std::vector<Picture> last = HeadlessFrames(kUmzug, {}, 60000, 60000, 1, 500);
  ASSERT_EQ(last.size(), 1u);
  struct Case {
    const char* how;
    std::function<void(testing_support::XClient&, unsigned long)> release;
  };
  const Case cases[] = {
      {"a key", [](auto& x, unsigned long w) { x.Focus(w), x.Type({"space"}); }},
      {"a click", [](auto& x, unsigned long w) { x.Click(w); }},
      {"closing", [](auto& x, unsigned long w) { x.Close(w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    bool seen = false, held = false;
    int shown = -1;
    std::string why, title;
    long long ended_at = 0, released_at = 0;
    const ProcessResult r = RunWindowed(
        {kUmzug, "--hold", "--scale=1", "--key=500:Enter"},
        [&](Run& run) {
          held = WaitFor([&] { return EndsWith(x_->Name(run.window), " (beendet)"); }, 10000);
          ended_at = run.Elapsed();
          title = x_->Name(run.window);
          shown = WaitUntilShown(run.window, last, Scaling::kFiltered, 3000, why);
          // Still there a while later.
          WaitFor([] { return false; }, 300);
          held = held && x_->Viewable(run.window);
          released_at = run.Elapsed();
          c.release(*x_, run.window);
        },
        seen);
    ASSERT_TRUE(seen) << r.err;
    EXPECT_TRUE(held) << "the window did not stay, titled as ended";
    EXPECT_EQ(title, "umzug (beendet)");
    EXPECT_GE(shown, 0) << why;
    ASSERT_FALSE(r.hung) << "the held window did not let go";
    // The program's own exit code, and its echo once the window is gone.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(kNotice), std::string::npos) << r.out;
    EXPECT_GT(released_at, ended_at);
  }
}

// On the held screen the host keys do their job and let it stay, and so do
// the modifiers and lock keys pressed on their own.
TEST_F(RealWindow, HoldStaysThroughHostKeysAndBareModifiers) {
  TempDir dir;
  bool seen = false, held = false, full = false, saved = false, stayed = false;
  const ProcessResult r = RunWindowed(
      {kUmzug, "--hold", "--scale=1", "--key=500:Enter"},
      [&](Run& run) {
        held = WaitFor([&] { return EndsWith(x_->Name(run.window), " (beendet)"); }, 10000);
        x_->Focus(run.window);
        const std::vector<std::vector<std::string>> presses = {
            {"Shift_L"},         {"Control_L"},        {"Alt_L"}, {"Caps_Lock"}, {"Caps_Lock"},
            {"Alt_L", "Return"}, {"Shift_L", "Print"}, {"Print"}, {"Num_Lock"},  {"Num_Lock"}};
        for (const std::vector<std::string>& keys : presses) {
          // Apart in time: SDL takes a press within 2 ms of the key's release
          // for the server's repeat.
          WaitFor([] { return false; }, 50);
          x_->Type(keys);
        }
        const testing_support::WindowGeometry screen = x_->Screen();
        full = WaitFor([&] { return x_->Geometry(run.window) == screen; }, 3000);
        saved = WaitFor(
            [&] {
              Picture p;
              return testing_support::ReadPng(dir.Path("umzug-0001.png"), p) &&
                     testing_support::ReadPng(dir.Path("umzug-0002.png"), p);
            },
            5000);
        // Still held a while later.
        WaitFor([] { return false; }, 300);
        stayed = x_->Viewable(run.window);
        x_->Focus(run.window);
        x_->Type({"space"});
      },
      seen, dir.Path(""));
  ASSERT_TRUE(seen) << r.err;
  EXPECT_TRUE(held) << "the window was not held";
  EXPECT_TRUE(stayed) << "a host key or a bare modifier let the held window go";
  EXPECT_TRUE(full) << "Alt+Enter did not fill the screen";
  EXPECT_TRUE(saved) << "PrintScreen did not save the held screen twice: " << r.err;
  ASSERT_FALSE(r.hung) << "a key did not let the held window go";
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// The key that ends the program, held down, repeats; its repeats do not let
// the held screen go, a new press does.
TEST_F(RealWindow, HoldIsNotEndedByTheRepeatsOfTheKeyThatEndedTheProgram) {
  bool seen = false, held = false, stayed = false, stayed_after_release = false;
  const ProcessResult r = RunWindowed(
      {kUmzug, "--hold", "--scale=1"},
      [&](Run& run) {
        WaitUntil(run, 500);
        x_->Focus(run.window);
        x_->Press("space");
        held = WaitFor([&] { return EndsWith(x_->Name(run.window), " (beendet)"); }, 10000);
        // The server repeats a held key after 660 ms, 25 times a second.
        WaitFor([] { return false; }, 2000);
        stayed = x_->Viewable(run.window);
        x_->Release("space");
        WaitFor([] { return false; }, 300);
        stayed_after_release = x_->Viewable(run.window);
        x_->Type({"space"});
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  EXPECT_TRUE(held) << "the held key did not end the program";
  EXPECT_TRUE(stayed) << "the repeats of the held key let the held window go";
  EXPECT_TRUE(stayed_after_release) << "letting the key go let the held window go";
  ASSERT_FALSE(r.hung) << "a new press did not let the held window go";
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(kNotice), std::string::npos) << r.out;
}

TEST_F(RealWindow, MaxTimeEndsAWindowWith124AndOneLine) {
  bool seen = false;
  const ProcessResult r = RunWindowed(
      {kTika, "--max-time=1500", "--date=1995-03-05", "1996"}, [](Run&) {}, seen);
  ASSERT_TRUE(seen) << r.err;
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("--max-time=1500"), std::string::npos) << r.err;
  // In the words of a headless run (tests/faults/terminal_output_test.cpp).
  EXPECT_EQ(r.err, "tika: stopped at the time limit of 1500 ms (--max-time=1500)\n");
}

TEST_F(RealWindow, ScreenshotsOfAWindowAreThoseOfAHeadlessRun) {
  TempDir dir;
  // The greeting, and the calendar half way between two steps of the figure.
  std::vector<std::string> args = {kTika, "--key=6000:Enter",
                                   "--screenshot=250:" + dir.Path("w1.png"),
                                   "--screenshot=5050:" + dir.Path("w2.png")};
  args.insert(args.end(), kCalendar1996.begin(), kCalendar1996.end());
  bool seen = false;
  const ProcessResult windowed = RunWindowed(
      args, [](Run&) {}, seen);
  ASSERT_TRUE(seen) << windowed.err;
  ASSERT_EQ(windowed.exit_code, 0) << windowed.err;

  // A run on the real clock on a loaded machine may be a step of the figure
  // (300 ms) behind or ahead: the steps before and after count as well.
  args = {kTika, "--headless", "--key=6000:Enter", "--screenshot=250:" + dir.Path("h1.png")};
  for (const char* t : {"4750", "5050", "5350"}) {
    args.push_back("--screenshot=" + std::string(t) + ":" +
                   dir.Path(std::string("h") + t + ".png"));
  }
  args.insert(args.end(), kCalendar1996.begin(), kCalendar1996.end());
  ASSERT_EQ(faults::RunArgs(args).exit_code, 0);
  const std::string greeting = Contents(dir.Path("w1.png"));
  ASSERT_FALSE(greeting.empty());
  EXPECT_TRUE(greeting == Contents(dir.Path("h1.png"))) << "the greeting";
  const std::string calendar = Contents(dir.Path("w2.png"));
  ASSERT_FALSE(calendar.empty());
  EXPECT_TRUE(calendar == Contents(dir.Path("h5050.png")) ||
              calendar == Contents(dir.Path("h4750.png")) ||
              calendar == Contents(dir.Path("h5350.png")))
      << "the calendar";
}

TEST_F(RealWindow, LosingTheDisplayEndsWith255AndOneLine) {
  const std::string display = server_->display();
  bool seen = false;
  const ProcessResult r = RunWindowed(
      {kUmzug, "--scale=1"},
      [&](Run& run) {
        WaitUntil(run, 500);
        // Our own connection first: it would end this process when lost.
        x_.reset();
        server_.reset();
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("umzug: lost the connection to the X server on display " + display),
            std::string::npos)
      << r.err;
}

TEST_F(RealWindow, AScaleThatDoesNotFitIsLimitedAndSaid) {
  StartServer("1280x1024x24");
  bool seen = false;
  std::optional<testing_support::WindowGeometry> size;
  const ProcessResult r = RunWindowed(
      {kTika, "--scale=4", "--date=1995-03-05", "1996"},
      [&](Run& run) {
        size = x_->Geometry(run.window);
        kill(run.pid, SIGTERM);
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  ASSERT_TRUE(size);
  EXPECT_EQ(size->w, 656);
  EXPECT_EQ(size->h, 496);
  EXPECT_EQ(faults::FirstLine(r.err),
            "tika: a window at --scale=4 (2624x1984) does not fit the desktop's 1280x1024; "
            "showing it at scale 1");
}

TEST_F(RealWindow, FullscreenAtTheStartFillsABareServer) {
  StartServer("1400x1050x24");
  const std::vector<Picture> frames = HeadlessFrames(kTika, kCalendar1996, 3000, 9000, 50, 10000);
  bool seen = false;
  int shown = -1;
  std::string why;
  std::optional<testing_support::WindowGeometry> size;
  const ProcessResult r = RunWindowed(
      {kTika, "--fullscreen", "--date=1995-03-05", "--time=09:04", "1996"},
      [&](Run& run) {
        size = x_->Geometry(run.window);
        WaitUntil(run, 4000);
        shown = WaitUntilShown(run.window, frames, Scaling::kExact, 4000, why);
        kill(run.pid, SIGTERM);
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  EXPECT_EQ(*size, (testing_support::WindowGeometry{0, 0, 1400, 1050}));
  EXPECT_GE(shown, 0) << why;
}

TEST(NoDisplay, TheErrorNamesTheDisplay) {
  int n = 90;
  struct stat st;
  while (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0) ++n;
  const std::string display = std::string(":").append(std::to_string(n));
  faults::ProcessSpec spec;
  spec.args = {kUmzug};
  spec.env = {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  const ProcessResult r = faults::RunProcess(spec);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("no X server answers on display " + display), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace window_test
