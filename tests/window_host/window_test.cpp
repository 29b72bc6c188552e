// SPDX-License-Identifier: GPL-2.0-or-later
// Real windows on an X server of our own (Xvfb): a run on the real clock whose
// screenshot shows its screen, the window's size on displays large and small,
// and the title that the program binaries give their windows.
#include "platform/window/window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/fonts.h"
#include "platform/window/run_window.h"
#include "tests/host/test_programs.h"
#include "tests/support/xvfb.h"

extern char** environ;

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
    const auto window = host::WindowHost::Open(settings, nullptr, error);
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
  const auto window = host::WindowHost::Open(settings, nullptr, error);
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
  EXPECT_EQ(host::WindowTitle(program, config), "probe");
  program.title = Title;
  EXPECT_EQ(host::WindowTitle(program, config), "probe 96");

  host::WindowSettings s = host::WindowSettingsFor(program, options, config);
  EXPECT_EQ(s.program, "probe");
  EXPECT_EQ(s.title, "probe 96");
  EXPECT_EQ(s.scale, std::nullopt);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.follow_wall_clock);
  EXPECT_FALSE(s.wall_clock);  // the host's own

  options.scale = 3;
  options.fullscreen = true;
  options.date = pc::DosDate{1996, 2, 29, 4};
  s = host::WindowSettingsFor(program, options, config);
  EXPECT_EQ(s.scale, 3);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.follow_wall_clock);
  options.date.reset();
  options.time = pc::DosTime{12, 0, 0, 0};
  EXPECT_FALSE(host::WindowSettingsFor(program, options, config).follow_wall_clock);
}

// Starts a program binary on `display` and returns the name of the first
// top-level window that appears there (empty when none does), then ends it.
std::string FirstWindowName(const std::string& binary, const std::vector<std::string>& args,
                            const std::string& display) {
  std::vector<std::string> env_storage{"DISPLAY=" + display};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        entry.rfind("SDL_VIDEODRIVER=", 0) == 0) {
      continue;
    }
    env_storage.push_back(entry);
  }
  std::vector<std::string> arg_storage{binary};
  arg_storage.insert(arg_storage.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : arg_storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_storage) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return "";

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
