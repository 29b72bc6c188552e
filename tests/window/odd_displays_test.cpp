// SPDX-License-Identifier: GPL-2.0-or-later
// Displays a window cannot use as they are, and limits on the process: an
// 8-bit display, a server that gives no OpenGL context, a Wayland compositor
// without a keyboard (a headless weston), too little address space and too
// few open files. Each ends in the program's own one line, or falls back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/spawn.h"
#include "tests/window/real_window.h"

namespace window_test {
namespace {

const std::string kBoxTitle = "*** TIKA ***";

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// umzug in a window with `env`, ended by a typed space once it runs.
ProcessResult UmzugEndedByASpace(RealWindow& test, bool& seen,
                                 const std::vector<std::string>& env = {}) {
  return test.RunWindowed(
      {kUmzug, "--scale=1"},
      [&test](RealWindow::Run& run) {
        RealWindow::WaitUntil(run, 500);
        test.x_->Focus(run.window);
        test.x_->Type({"space"});
      },
      seen, "", env);
}

// A display number no server has.
std::string UnusedDisplay() {
  int n = 90;
  struct stat st;
  while (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0) ++n;
  return ":" + std::to_string(n);
}

TEST_F(RealWindow, AnEightBitDisplayIsRefusedInOneLine) {
  StartServer("640x480x8");
  faults::ProcessSpec spec;
  spec.args = {kUmzug, "--max-time=5000"};
  spec.env = {"DISPLAY=" + server_->display(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  const ProcessResult r = faults::RunProcess(spec);
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
  EXPECT_EQ(faults::FirstLine(r.err),
            "umzug: cannot open a window (the display has no true colour (pseudo-colour or grey "
            "scale); the window needs 15 bits a pixel or more); use --headless to run without one");
}

// A 16-bit display is one the window takes.
TEST_F(RealWindow, ASixteenBitDisplayIsTaken) {
  StartServer("1024x768x16");
  bool seen = false;
  const ProcessResult r = UmzugEndedByASpace(*this, seen);
  ASSERT_TRUE(seen) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// --renderer=gpu where the server gives no OpenGL context to this process:
// indirect GLX (which Xvfb refuses), or no GLX at all. The window falls back
// to the CPU, says so in one line, and shows the calendar.
TEST_F(RealWindow, GpuWithoutAnOpenGlContextDrawsOnTheCpu) {
  struct Case {
    const char* how;
    std::vector<std::string> server;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"indirect GLX", {}, {"LIBGL_ALWAYS_INDIRECT=1"}},
      {"no GLX", {"-extension", "GLX"}, {}},
      {"TU_RENDERER", {}, {"LIBGL_ALWAYS_INDIRECT=1", "TU_RENDERER=gpu"}},
  };
  const std::vector<Picture> frames = HeadlessFrames(kTika, kCalendar1996, 3000, 9000, 50, 10000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    StartServer("1600x1200x24", c.server);
    bool seen = false;
    int shown = -1;
    std::string why;
    std::vector<std::string> args = {kTika, "--scale=1"};
    if (c.env.size() < 2) args.push_back("--renderer=gpu");
    args.insert(args.end(), kCalendar1996.begin(), kCalendar1996.end());
    const ProcessResult r = RunWindowed(
        args,
        [&](Run& run) {
          WaitUntil(run, 4000);
          shown = WaitUntilShown(run.window, frames, Scaling::kExact, 4000, why);
          x_->Focus(run.window);
          x_->Type({"Return"});
        },
        seen, "", c.env);
    ASSERT_TRUE(seen) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
    EXPECT_TRUE(faults::FirstLine(r.err).starts_with("tika: no GPU renderer for the window ("))
        << r.err;
    EXPECT_TRUE(faults::FirstLine(r.err).ends_with("); drawing on the CPU")) << r.err;
    EXPECT_GE(shown, 0) << why;
    EXPECT_TRUE(Contains(r.out, kBoxTitle)) << r.out;
  }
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

// A headless weston: a Wayland compositor with no seat, on a socket in a
// runtime folder of the test's own.
class Weston {
 public:
  Weston() {
    const std::string weston = testing_support::FindInPath("weston");
    if (weston.empty()) return;
    socket_ = dir_.Path("wayland-tu");
    pid_ = testing_support::SpawnQuietly(
        {weston, "--backend=headless-backend.so", "--socket=wayland-tu", "--idle-time=0"},
        testing_support::EnvironmentWith({"XDG_RUNTIME_DIR=" + dir_.path()},
                                         {"WAYLAND_DISPLAY", "DISPLAY"}));
    struct stat st;
    ready_ = pid_ > 0 &&
             RealWindow::WaitFor(
                 [&] { return stat(socket_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode); }, 20000);
  }
  ~Weston() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool installed() const { return !socket_.empty(); }
  bool ready() const { return ready_; }
  // The environment that names it.
  std::vector<std::string> Env() const {
    return {"XDG_RUNTIME_DIR=" + dir_.path(), "WAYLAND_DISPLAY=wayland-tu"};
  }

 private:
  TempDir dir_;
  std::string socket_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// SDL 2.26 crashes in SDL_Init on a compositor without a seat: the window
// leaves it out, takes X11 where DISPLAY names a display, and refuses in one
// line where it does not.
TEST_F(RealWindow, AWaylandCompositorWithoutAKeyboardIsLeftOut) {
  Weston weston;
  if (!weston.installed()) GTEST_SKIP() << "weston is not installed";
  ASSERT_TRUE(weston.ready()) << "weston did not start";
  const std::string no_keyboard = "the Wayland compositor on wayland-tu has no keyboard (no seat)";
  struct Case {
    const char* how;
    std::vector<std::string> env;
    std::string line;
  };
  const std::string dead = UnusedDisplay();
  const Case cases[] = {
      {"Wayland alone", {"DISPLAY="}, "umzug: cannot open a window (" + no_keyboard + ")"},
      {"asked for alone",
       {"DISPLAY=", "SDL_VIDEODRIVER=wayland"},
       "umzug: cannot open a window (" + no_keyboard + ")"},
      {"an X display that does not answer",
       {"DISPLAY=" + dead},
       "umzug: cannot open a window (no X server answers on display " + dead +
           " (/tmp/.X11-unix/X" + dead.substr(1) + ": No such file or directory), " + no_keyboard +
           ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    faults::ProcessSpec spec;
    spec.args = {kUmzug, "--max-time=5000"};
    spec.env = weston.Env();
    spec.env.insert(spec.env.end(), c.env.begin(), c.env.end());
    const ProcessResult r = faults::RunProcess(spec);
    EXPECT_EQ(r.term_signal, 0) << "crashed";
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
    EXPECT_EQ(faults::FirstLine(r.err), c.line + "; use --headless to run without one");
  }
  // With an X display as well, also when Wayland is asked for: the window is
  // on X11.
  for (const char* driver : {"SDL_VIDEODRIVER=", "SDL_VIDEODRIVER=wayland"}) {
    SCOPED_TRACE(driver);
    std::vector<std::string> env = weston.Env();
    env.push_back(driver);
    bool seen = false;
    const ProcessResult r = UmzugEndedByASpace(*this, seen, env);
    EXPECT_EQ(r.term_signal, 0) << "crashed";
    ASSERT_TRUE(seen) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace window_test
