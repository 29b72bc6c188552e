// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows build's window under Wine, on an X server of the test's own:
// what the server shows equals the Linux build's headless frames, keys typed
// through XTest reach the program, and the host's own keys, closing and
// --hold behave as on Linux. Run by tests/windows/run.sh, which names the
// folder of tika.exe, umzug.exe and SDL2.dll (TU_WINDOWS_PROGRAMS), Wine
// (TU_WINE, TU_WINESERVER) and its prefix (WINEPREFIX).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/window/real_window.h"

namespace window_test {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

const std::string kBoxTitle = "*** TIKA ***";
const std::string kNotice = "Beachten Sie bitte die neue Anschrift";

class WineWindow : public RealWindow {
 protected:
  void SetUp() override {
    programs_ = Env("TU_WINDOWS_PROGRAMS");
    ASSERT_FALSE(programs_.empty() || Env("TU_WINE").empty() || Env("TU_WINESERVER").empty())
        << "run through tests/windows/run.sh";
    // Wine's desktop keeps the display of the first program of its session:
    // each test's server gets a session of its own.
    const std::string server = "'" + Env("TU_WINESERVER") + "'";
    ASSERT_NE(std::system((server + " -k 2>/dev/null; " + server + " -w").c_str()), -1);
    StartServer("1400x1050x24");
  }
  // wine PROGRAM.exe with `args`.
  std::vector<std::string> Wine(const std::string& program, std::vector<std::string> args) const {
    args.insert(args.begin(), {Env("TU_WINE"), programs_ + "/" + program + ".exe"});
    return args;
  }
  std::string programs_;
};

// A typed key ends each program; until then the window shows the headless
// frames of the Linux build, at twice the mode's size (exact for the
// calendar at scale 1, filtered for the marquee's 320x200).
TEST_F(WineWindow, ShowsTheHeadlessFramesAndEndsOnATypedKey) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int first, last, step, start;
    Scaling scaling;
    std::string echoed;
  };
  const Case cases[] = {
      {"tika", kCalendar1996, 3000, 9000, 50, 4000, Scaling::kExact, kBoxTitle},
      {"umzug", {}, 0, 6000, 7, 2500, Scaling::kFiltered, kNotice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string linux_binary = c.program == std::string("tika") ? kTika : kUmzug;
    const std::vector<Picture> frames =
        HeadlessFrames(linux_binary, c.args, c.first, c.last, c.step, c.last + 1000);
    ASSERT_FALSE(frames.empty());
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--scale=1", "--renderer=cpu"});
    bool seen = false;
    int shown = -1;
    std::string why;
    const ProcessResult r = RunWindowed(
        Wine(c.program, args),
        [&](Run& run) {
          WaitUntil(run, c.start);
          shown = WaitUntilShown(run.window, frames, c.scaling, 3000, why);
          x_->Focus(run.window);
          x_->Type({"Return"});
        },
        seen);
    ASSERT_TRUE(seen) << r.err;
    EXPECT_GE(shown, 0) << why;
    ASSERT_FALSE(r.hung) << "the typed key did not end " << c.program;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(c.echoed), std::string::npos) << r.out;
  }
}

// PrintScreen, Alt+Enter and closing, each in a calendar that runs on.
TEST_F(WineWindow, HostKeysAndClosing) {
  const std::vector<Picture> frames = HeadlessFrames(kTika, kCalendar1996, 3000, 20000, 50, 21000);
  struct Case {
    const char* what;
    std::function<bool(Run&, const std::string& dir, std::string& why)> act;
    int exit_code;
  };
  const Case cases[] = {
      {"PrintScreen",
       [&](Run&, const std::string& dir, std::string& why) {
         x_->Type({"Print"});
         Picture saved;
         const bool written =
             WaitFor([&] { return testing_support::ReadPng(dir + "/tika-0001.png", saved); }, 5000);
         x_->Type({"Return"});
         bool is_frame = false;
         for (const Picture& f : frames) is_frame = is_frame || f.rgb == saved.rgb;
         why = written ? "tika-0001.png is no frame of the run" : "no tika-0001.png";
         return written && is_frame;
       },
       0},
      {"Alt+Enter",
       [&](Run& run, const std::string&, std::string& why) {
         x_->Type({"Alt_L", "Return"});
         const testing_support::WindowGeometry screen = x_->Screen();
         const bool full = WaitFor([&] { return x_->Geometry(run.window) == screen; }, 5000);
         const int shown =
             full ? WaitUntilShown(run.window, frames, Scaling::kExact, 3000, why) : -1;
         if (!full) why = "the window did not fill the screen";
         x_->Focus(run.window);
         x_->Type({"Return"});
         return shown >= 0;
       },
       0},
      {"closing",
       [&](Run& run, const std::string&, std::string&) {
         x_->Close(run.window);
         return true;
       },
       255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    bool seen = false, ok = false;
    int shown = -1;
    std::string why, why_shown;
    const ProcessResult r = RunWindowed(
        Wine("tika",
             {"--scale=1", "--renderer=cpu", kCalendar1996[0], kCalendar1996[1], kCalendar1996[2]}),
        [&](Run& run) {
          WaitUntil(run, 4000);
          shown = WaitUntilShown(run.window, frames, Scaling::kExact, 3000, why_shown);
          x_->Focus(run.window);
          ok = c.act(run, dir.path(), why);
        },
        seen, dir.path());
    ASSERT_TRUE(seen) << r.err;
    EXPECT_GE(shown, 0) << why_shown;
    EXPECT_TRUE(ok) << why;
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  }
}

TEST_F(WineWindow, HoldKeepsTheLastScreenUntilAKey) {
  const std::vector<Picture> last = HeadlessFrames(kUmzug, {}, 60000, 60000, 1, 500);
  ASSERT_EQ(last.size(), 1u);
  bool seen = false, held = false;
  int shown = -1;
  std::string why;
  const ProcessResult r = RunWindowed(
      Wine("umzug", {"--hold", "--scale=1", "--renderer=cpu", "--key=500:Enter"}),
      [&](Run& run) {
        held = WaitFor([&] { return x_->Name(run.window) == "umzug (beendet)"; }, 10000);
        shown = WaitUntilShown(run.window, last, Scaling::kFiltered, 3000, why);
        WaitFor([] { return false; }, 300);
        held = held && x_->Viewable(run.window);
        x_->Focus(run.window);
        x_->Type({"space"});
      },
      seen);
  ASSERT_TRUE(seen) << r.err;
  EXPECT_TRUE(held) << "the window did not stay, titled as ended";
  EXPECT_GE(shown, 0) << why;
  ASSERT_FALSE(r.hung) << "the held window did not let go";
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(kNotice), std::string::npos) << r.out;
}

}  // namespace
}  // namespace window_test
