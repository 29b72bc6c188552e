// SPDX-License-Identifier: GPL-2.0-or-later
// Why a display could not be reached, in the system's words: the sockets of
// X and Wayland displays, a socket nothing listens on, one that answers, and
// a process that may open no more files.
#include "platform/window/display_socket.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/host/test_programs.h"

namespace {

// An expected nullopt means the display has no local socket to look at. In ":12.1" only the
// display number 12 goes into the path and the screen number is dropped; "unix:3" counts as local.
TEST(DisplaySocket, PathsOfDisplays) {
  struct Case {
    const char* display;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {":0", "/tmp/.X11-unix/X0"},
      {":12.1", "/tmp/.X11-unix/X12"},
      {"unix:3", "/tmp/.X11-unix/X3"},
      {"otherhost:0", std::nullopt},
      {"localhost:10", std::nullopt},  // over TCP
      {"", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(host::X11SocketPath(c.display), c.path) << c.display;
  EXPECT_EQ(host::WaylandSocketPath("wayland-1", "/run/user/1000"), "/run/user/1000/wayland-1");
  // An absolute name stands by itself, so a null directory does no harm here; a relative one gives
  // no path when the directory is null or empty.
  EXPECT_EQ(host::WaylandSocketPath("/tmp/w", nullptr), "/tmp/w");
  EXPECT_EQ(host::WaylandSocketPath("wayland-1", nullptr), std::nullopt);
  EXPECT_EQ(host::WaylandSocketPath("wayland-1", ""), std::nullopt);
}

// A socket that takes connections, for as long as it lives.
class Listening {
 public:
  // On failure fd_ ends as -1, so tests check ok() before relying on the socket. Nothing calls
  // accept: the kernel completes connections into the backlog of 8.
  explicit Listening(const std::string& path) : path_(path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is never written, so the path stays
    // null-terminated.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Listening() {
    if (fd_ >= 0) close(fd_);
    // Closing the descriptor leaves the socket's name in the file system, and a later bind to that
    // path would fail.
    unlink(path_.c_str());
  }
  bool ok() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

// The order matters: the missing-file case must run before the server creates the path.
TEST(DisplaySocket, TheCauseInTheSystemsWords) {
  host_test::TempDir dir;
  const std::string path = dir.Path("X5");
  EXPECT_EQ(host::DisplayFailure("X server", "display :5", path, 2, true, "x11 not available"),
            "no X server answers on display :5 (" + path + ": No such file or directory)");
  EXPECT_EQ(
      host::DisplayFailure("X server", "display far:0", std::nullopt, 2, true, "x11 not available"),
      "no X server answers on display far:0 (x11 not available)");
  Listening server(path);
  ASSERT_TRUE(server.ok());
  EXPECT_EQ(host::DisplayFailure("X server", "display :5", path, 2, true, "x11 not available"),
            "the X server on display :5 answers, but SDL cannot use it (x11 not available)");
  EXPECT_EQ(host::CheckSocket(path, 2, false).failed, host::SocketCheck::Failed::kNothing);
}

TEST(DisplaySocket, NoMoreFilesIsTheCause) {
  host_test::TempDir dir;
  const std::string path = dir.Path("X5");
  Listening server(path);
  ASSERT_TRUE(server.ok());
  // One descriptor left: the first connection is made, the second is not.
  const host_test::ChildResult r = host_test::RunInChild([&path] {
    // dup gives the lowest free number and close frees it again. The limit is one above the
    // highest number allowed: if 5 is free, a limit of 6 lets 5 be opened and refuses 6.
    const int lowest_free = dup(0);
    close(lowest_free);
    const rlimit limit{rlim_t(lowest_free + 1), rlim_t(lowest_free + 1)};
    // The limit is lowered in the child only, so the test process can still open files; exit code
    // 3 tells a refused limit from a wrong message.
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
    const std::string one = host::DisplayFailure("X server", "display :5", path, 1, true, "e");
    // Asking for two connections needs a second descriptor while the first is held, hence the
    // system's error in place of "e".
    const std::string two = host::DisplayFailure("X server", "display :5", path, 2, true, "e");
    std::printf("%s\n%s\n", one.c_str(), two.c_str());
    return 0;
  });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "the X server on display :5 answers, but SDL cannot use it (e)\n"
            "cannot connect to the X server on display :5: Too many open files\n");
}

}  // namespace
