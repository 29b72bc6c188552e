// SPDX-License-Identifier: GPL-2.0-or-later
// Real windows on an X server of our own (Xvfb): a run on the real clock whose
// screenshot shows its screen, the window's size on displays large and small,
// and the title that the program binaries give their windows.
#include "platform/window/window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/run.h"
#include "platform/pc/fonts.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/registers.h"
#include "platform/window/run_window.h"
#include "tests/host/test_programs.h"
#include "tests/support/spawn.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

namespace {

using host::PictureRect;

#define TU_NEED_XVFB(server, ...)                                       \
  const std::string xvfb_binary = testing_support::FindInPath("Xvfb");  \
  if (xvfb_binary.empty()) GTEST_SKIP() << "Xvfb is not installed";     \
  testing_support::Xvfb server(xvfb_binary __VA_OPT__(, ) __VA_ARGS__); \
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start"

TEST(Window, ScreenshotUnderXvfb) {
  TU_NEED_XVFB(server);
  host_test::TempDir dir;
  const auto r =
      host_test::RunHost(host_test::Info(host_test::TextProgram),
                         {"--screenshot=300:" + dir.Path("shot.png"), "--key=700:Enter",
                          "--scale=1", "--dump-screen=" + dir.Path("dump.bin")},
                         {"DISPLAY=" + server.display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(r.exit_code, 40 + 0x1C) << r.err;  // Enter has scan code 1Ch
  EXPECT_EQ(r.out, "Hi\nBox\n\n");

  host_test::Png png;
  ASSERT_TRUE(host_test::ReadPng(dir.Path("shot.png"), png));
  ASSERT_EQ(png.width, 720);
  ASSERT_EQ(png.height, 400);
  const testing_support::Rgb yellow{255, 255, 85}, blue{0, 0, 170};
  for (int y = 0; y < 16; ++y) {
    const uint8_t bits = pc::kFont8x16['B' * 16 + y];
    for (int x = 0; x < 9; ++x) {
      const bool on = x < 8 && (bits & (0x80 >> x));
      const testing_support::Rgb expected = on ? yellow : blue;
      ASSERT_EQ(png.At(x, 16 + y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(host_test::ReadFile(dir.Path("dump.bin")).substr(0, 21), "TEXTSCREEN 80 25 4 1\n");
}

// Without a window manager the usable area is the whole screen.
TEST(Window, OpensTitledAndSizedForTheDisplay) {
  struct Case {
    const char* screen;
    std::optional<int> scale;
    PictureRect size;
  };
  const Case cases[] = {
      {"640x480x24", std::nullopt, {0, 0, 592, 448}},  // smaller than 1x: what fits
      {"1024x768x24", std::nullopt, {0, 0, 656, 496}},
      {"1920x1080x24", std::nullopt, {0, 0, 1312, 992}},
      {"1024x768x24", 1, {0, 0, 656, 496}},  // as asked for
      // Asked for more than fits: the largest scale that does, or all there is.
      {"1280x1024x24", 4, {0, 0, 656, 496}},
      {"640x480x24", 1, {0, 0, 592, 448}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    TU_NEED_XVFB(server, c.screen);
    testing_support::ScopedDisplay on(server.display());
    host::WindowSettings settings;
    settings.program = "probe";
    settings.title = "tika 1996";
    settings.scale = c.scale;
    std::string error;
    const auto window = host::WindowHost::Open(settings, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->Title(), "tika 1996");
    const PictureRect size = window->Size();
    EXPECT_EQ(size.w, c.size.w);
    EXPECT_EQ(size.h, c.size.h);
    // X11 has no points apart from pixels.
    EXPECT_EQ(window->SizeInPixels().w, size.w);
  }
}

TEST(Window, TitleIsTheProgramsNameWithoutOne) {
  TU_NEED_XVFB(server);
  testing_support::ScopedDisplay on(server.display());
  host::WindowSettings settings;
  settings.program = "umzug";
  std::string error;
  const auto window = host::WindowHost::Open(settings, error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->Title(), "umzug");
}

std::string Title(const pc::MachineConfig& config) {
  return "probe " + config.command_tail;
}

TEST(Window, SettingsOfARun) {
  host::ProgramInfo program = host_test::Info(host_test::TextProgram);
  pc::MachineConfig config;
  config.command_tail = "96";
  host::Options options;
  EXPECT_EQ(host::RunTitle(program, config), "probe");
  program.title = Title;
  EXPECT_EQ(host::RunTitle(program, config), "probe 96");

  host::WindowSettings s = host::WindowSettingsFor(program, options, config);
  EXPECT_EQ(s.program, "probe");
  EXPECT_EQ(s.title, "probe 96");
  EXPECT_EQ(s.scale, std::nullopt);
  EXPECT_FALSE(s.fullscreen);
  const auto core = [&] { return host::CoreSettingsFor(program, options, false); };
  EXPECT_TRUE(core().follow_wall_clock);
  EXPECT_FALSE(core().wall_clock);  // the host's own

  options.scale = 3;
  options.fullscreen = true;
  options.date = pc::DosDate{1996, 2, 29, 4};
  s = host::WindowSettingsFor(program, options, config);
  EXPECT_EQ(s.scale, 3);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(core().follow_wall_clock);
  options.date.reset();
  options.time = pc::DosTime{12, 0, 0, 0};
  EXPECT_FALSE(core().follow_wall_clock);
}

// A window has a time limit only when --max-time asks for one: a calendar on
// a desk runs for days.
TEST(Window, NoTimeLimitWithoutMaxTime) {
  const host::ProgramInfo program = host_test::Info(host_test::WaitingProgram);
  host::Options options;
  EXPECT_EQ(host::CoreSettingsFor(program, options, false).time_limit, std::nullopt);
  options.max_time_ms = 1500;
  options.max_time_given = true;
  EXPECT_EQ(host::CoreSettingsFor(program, options, false).time_limit, 1500 * pc::kNanosPerMilli);
}

// The renderer: --renderer, else TU_RENDERER, else auto.
TEST(Window, RendererIsAutoUnlessAskedFor) {
  const char* before = std::getenv("TU_RENDERER");
  const std::string saved = before ? before : "";
  const host::ProgramInfo program = host_test::Info(host_test::WaitingProgram);
  host::Options options;
  unsetenv("TU_RENDERER");
  EXPECT_EQ(host::WindowSettingsFor(program, options, {}).renderer, host::RendererChoice::kAuto);
  setenv("TU_RENDERER", "cpu", 1);
  EXPECT_EQ(host::WindowSettingsFor(program, options, {}).renderer, host::RendererChoice::kCpu);
  options.renderer = "gpu";
  EXPECT_EQ(host::WindowSettingsFor(program, options, {}).renderer, host::RendererChoice::kGpu);
  if (before) {
    setenv("TU_RENDERER", saved.c_str(), 1);
  } else {
    unsetenv("TU_RENDERER");
  }
}

// Whether the top left text cell of a 720x400 screenshot shows `c` in light
// grey on black, above the cursor's lines.
bool ShowsInTheFirstCell(const host_test::Png& png, char c) {
  if (png.width != 720 || png.height != 400) return false;
  const testing_support::Rgb grey{170, 170, 170}, black{0, 0, 0};
  for (int y = 0; y < 12; ++y) {
    const uint8_t bits = pc::kFont8x16[uint8_t(c) * 16 + y];
    for (int x = 0; x < 8; ++x) {
      if (!(png.At(x, y) == ((bits & (0x80 >> x)) ? grey : black))) return false;
    }
  }
  return true;
}

// A screenshot due with a key shows the screen before the key; the program's
// answer to the key shows in the next one. A whole run in the window, on a
// virtual clock.
TEST(Window, AScreenshotWithAKeyShowsTheScreenBeforeIt) {
  TU_NEED_XVFB(server);
  testing_support::ScopedDisplay on(server.display());
  host_test::TempDir dir;
  const host::ProgramInfo program = host_test::Info(host_test::KeyChangesScreenProgram);
  host::Options options;
  options.keys.push_back({300, host::HostKey{false, 0x1C0D}});
  options.screenshots.push_back({300, dir.Path("with.png")});
  options.screenshots.push_back({301, dir.Path("after.png")});
  const pc::MachineConfig config;
  host::WindowSettings settings;
  settings.program = "probe";
  settings.scale = 1;
  std::string error;
  const auto window = host::WindowHost::Open(settings, error);
  ASSERT_TRUE(window) << error;
  pc::VirtualClock clock;
  EXPECT_EQ(host::RunOnDevice({program, options, config}, window.get(), clock, true), 0);
  host_test::Png with, after;
  ASSERT_TRUE(host_test::ReadPng(dir.Path("with.png"), with));
  ASSERT_TRUE(host_test::ReadPng(dir.Path("after.png"), after));
  EXPECT_TRUE(ShowsInTheFirstCell(with, 'A')) << "the screenshot shows the screen after the key";
  EXPECT_TRUE(ShowsInTheFirstCell(after, 'B'));
}

// A change goes to the display at the next retrace, as a monitor shows it:
// not at once, and not a nanosecond before. On a virtual clock, so that the
// moments are exact; the test reads back what the X server holds.
TEST(Window, PresentsAChangeAtTheNextRetrace) {
  TU_NEED_XVFB(server);
  testing_support::ScopedDisplay on(server.display());
  host::WindowSettings settings;
  settings.program = "probe";
  settings.scale = 1;
  settings.renderer = host::RendererChoice::kCpu;
  std::string error;
  const auto window = host::WindowHost::Open(settings, error);
  ASSERT_TRUE(window) << error;
  testing_support::XClient x(server.display());
  ASSERT_TRUE(x.ok()) << x.reason();
  pc::VirtualClock clock;
  pc::Machine m(clock, pc::MachineConfig{});
  host::HostCore core(window.get(), host::CoreSettings{});
  m.SetHost(&core);
  // No cursor: its blinking changes the picture too.
  pc::Registers r;
  r.ax = 0x0100;
  r.cx = 0x2000;
  pc::Int10(m, r);
  unsigned long w = 0;
  for (int i = 0; i < 1000 && !(w && x.Viewable(w)); ++i) {
    m.WaitMilliseconds(10);
    w = x.WindowOfPid(getpid());
  }
  ASSERT_TRUE(w && x.Viewable(w)) << "no window";
  m.WaitMilliseconds(100);

  m.WaitUntil(m.vga.NextRetraceEdge(clock.Now(), true) + pc::kNanosPerMilli);
  testing_support::Picture before, until, at;
  ASSERT_TRUE(x.Capture(w, before));
  m.memory.Write8({pc::kTextSegmentColour, 0}, 'X');
  m.memory.Write8({pc::kTextSegmentColour, 1}, 0x4F);
  const pc::Nanos retrace = m.vga.NextRetraceEdge(clock.Now(), true);
  ASSERT_GT(retrace, clock.Now());
  m.WaitUntil(retrace - 1);
  ASSERT_TRUE(x.Capture(w, until));
  m.WaitUntil(retrace);
  ASSERT_TRUE(x.Capture(w, at));
  EXPECT_TRUE(until.rgb == before.rgb) << "shown before the retrace";
  EXPECT_FALSE(at.rgb == before.rgb) << "not shown at the retrace";
}

// Starts a program binary on `display` and returns the name of the first
// top-level window that appears there (empty when none does), then ends it.
std::string FirstWindowName(const std::string& binary, const std::vector<std::string>& args,
                            const std::string& display) {
  std::vector<std::string> args_with_binary{binary};
  args_with_binary.insert(args_with_binary.end(), args.begin(), args.end());
  const pid_t pid = testing_support::SpawnQuietly(
      args_with_binary, testing_support::EnvironmentWith({"DISPLAY=" + display},
                                                         {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}));
  if (pid < 0) return "";

  std::string name;
  // Generous, for a loaded machine; a window appears within milliseconds.
  for (int tries = 0; tries < 3000 && name.empty(); ++tries) {
    const std::vector<std::string> names = testing_support::WindowNames(display);
    if (!names.empty()) {
      name = names.front();
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return "";  // ended without a window
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return name;
}

TEST(Window, ProgramsNameTheirWindows) {
  TU_NEED_XVFB(server);
  const std::string tika = std::string(TU_BINARY_DIR) + "/tika/tika";
  const std::string umzug = std::string(TU_BINARY_DIR) + "/umzug/umzug";
  ASSERT_EQ(access(tika.c_str(), X_OK), 0) << "build tika first: " << tika;
  ASSERT_EQ(access(umzug.c_str(), X_OK), 0) << "build umzug first: " << umzug;
  struct Case {
    std::string binary;
    std::vector<std::string> args;
    std::string title;
  };
  const Case cases[] = {
      {tika, {"--date=1995-03-05"}, "tika 1995"},  // no argument: the DOS date's year
      {tika, {"--date=1995-03-05", "96"}, "tika 1996"},
      {tika, {"--date=1995-03-05", "--", "$7CC", "1999"}, "tika 1996"},  // the first one counts
      {tika, {"--date=2001-01-01", "1901"}, "tika 1901"},
      {tika, {"--date=1995-03-05", "2100"}, "tika"},  // a year it will not show
      {tika, {"--date=1995-03-05", "abc"}, "tika"},
      {umzug, {"--date=1995-03-05", "96"}, "umzug"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstWindowName(c.binary, c.args, server.display()), c.title) << c.args.back();
  }
}

}  // namespace
