// SPDX-License-Identifier: GPL-2.0-or-later
// Standard output and the clock on Windows: the echo reaches a file as the
// UTF-8 bytes of the Linux build (no CR before LF, no code page), and the
// local time is the system's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/host/echo.h"
#include "platform/host/os.h"
#include "platform/host/wall_clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/registers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_pc.h"

namespace {

// Standard output into `path` for the life of this object.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& path) {
    std::fflush(stdout);
    saved_fd_ = _dup(_fileno(stdout));
    saved_handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    _dup2(fd, _fileno(stdout));
    _close(fd);
    SetStdHandle(STD_OUTPUT_HANDLE, HANDLE(_get_osfhandle(_fileno(stdout))));
    // As the C runtime starts a program's stdout: in text mode.
    _setmode(_fileno(stdout), _O_TEXT);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    _dup2(saved_fd_, _fileno(stdout));
    _close(saved_fd_);
    SetStdHandle(STD_OUTPUT_HANDLE, saved_handle_);
    _setmode(_fileno(stdout), _O_TEXT);
  }

 private:
  int saved_fd_ = -1;
  HANDLE saved_handle_ = nullptr;
};

std::string ReadAll(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

void Teletype(pc::Machine& m, const std::string& text) {
  for (char c : text) {
    pc::Registers r;
    r.ax = uint16_t(0x0E00 | uint8_t(c));
    pc::Int10(m, r);
  }
}

TEST(WindowsConsole, EchoToAFileIsTheUtf8BytesAsOnLinux) {
  testing_support::TempDir tmp;
  testing_support::VirtualPc pc;
  // Box drawing, umlauts and a blank line: code page 437 bytes on the screen.
  Teletype(pc.machine,
           "\xC9\xCD\xBB Gr\x81\x9F\xE1"
           "e\r\n\r\n\xC8\xCD\xBC\r\n");
  const std::string expected =
      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Gr\xC3\xBC\xC6\x92\xC3\x9F"
      "e\n\n\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x9D\n";
  ASSERT_EQ(host::EchoText(pc.machine, false), expected);
  const std::string path = tmp.Path("echo.txt");
  std::string error;
  bool ok = false;
  {
    StdoutToFile redirect(path);
    EXPECT_FALSE(host::StdoutShowsColours());
    ok = host::EchoScreen(pc.machine, error);
  }
  EXPECT_TRUE(ok) << error;
  EXPECT_EQ(ReadAll(path), expected);
}

TEST(WindowsConsole, LocalTimeIsTheSystems) {
  // Read between two readings of the system's own local time: equal to one
  // of them to the second (it may fall on either side of a second's change).
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  const host::LocalTimeReading reading = host::ReadLocalTime();
  GetLocalTime(&after);
  const std::tm& t = reading.local;
  auto same = [&](const SYSTEMTIME& s) {
    return t.tm_year + 1900 == s.wYear && t.tm_mon + 1 == s.wMonth && t.tm_mday == s.wDay &&
           t.tm_wday == s.wDayOfWeek && t.tm_hour == s.wHour && t.tm_min == s.wMinute &&
           t.tm_sec == s.wSecond;
  };
  EXPECT_TRUE(same(before) || same(after))
      << t.tm_year + 1900 << "-" << t.tm_mon + 1 << "-" << t.tm_mday << " " << t.tm_hour << ":"
      << t.tm_min << ":" << t.tm_sec << " vs " << before.wHour << ":" << before.wMinute << ":"
      << before.wSecond;
  EXPECT_GE(reading.nanos, 0);
  EXPECT_LT(reading.nanos, 1'000'000'000);
  const host::WallTime wall = host::LocalWallTime();
  EXPECT_EQ(wall.date.year, before.wYear);
  EXPECT_LT(wall.since_midnight, 86'400 * pc::Nanos(1'000'000'000));
}

}  // namespace
