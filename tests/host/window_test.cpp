// A real window on an X server of our own (Xvfb): the program runs on the
// real clock, a scripted key ends it, and the screenshot shows its screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/pc/fonts.h"
#include "test_programs.h"

extern char** environ;

namespace {

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// An Xvfb server on the first free display number; it reports the number on
// a pipe once it accepts connections.
class Xvfb {
 public:
  explicit Xvfb(const std::string& binary) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {binary.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                          "1024x768x24",  "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Generous: a loaded machine may take a while to start the server.
    while (pid_ > 0 && poll(&p, 1, 30000) == 1) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(Window, ScreenshotUnderXvfb) {
  const std::string binary = FindInPath("Xvfb");
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server(binary);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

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
  const std::vector<uint8_t> yellow{255, 255, 85}, blue{0, 0, 170};
  for (int y = 0; y < 16; ++y) {
    const uint8_t bits = pc::kFont8x16['B' * 16 + y];
    for (int x = 0; x < 9; ++x) {
      const bool on = x < 8 && (bits & (0x80 >> x));
      const std::vector<uint8_t> expected = on ? yellow : blue;
      ASSERT_EQ(png.Pixel(x, 16 + y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(host_test::ReadFile(dir.Path("dump.bin")).substr(0, 21), "TEXTSCREEN 80 25 4 1\n");
}

}  // namespace
