// SPDX-License-Identifier: GPL-2.0-or-later
// The operating system's services on Linux and other POSIX systems: file
// names are bytes (UTF-8 as they come), standard output is a file descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/os.h"

namespace host {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error) {
  taken = false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    taken = errno == EEXIST || errno == ELOOP;
    if (!taken) error = std::strerror(errno);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    error = std::strerror(errno);
    close(fd);
    std::remove(path.c_str());
  }
  return f;
}

PathKind KindOfPath(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return PathKind::kNothing;
  if (S_ISREG(st.st_mode)) return PathKind::kFile;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kOther;
}

bool RemoveFile(const std::string& path) {
  return std::remove(path.c_str()) == 0;
}

LocalTimeReading ReadLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  LocalTimeReading reading;
  localtime_r(&now.tv_sec, &reading.local);
  reading.nanos = now.tv_nsec;
  return reading;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StdoutShowsColours() {
  return isatty(STDOUT_FILENO) == 1;
}

bool WriteStdout(std::string_view text, std::string& error) {
  errno = 0;
  const size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && written == text.size()) return true;
  error = errno ? std::strerror(errno) : "write error";
  return false;
}

const char* ConsoleHelpText() {
  return "Ctrl-C in the terminal is Ctrl-Break for the program.\n"
         "\n"
         "At exit, the text screen's rows above the cursor (and the cursor's row up to\n"
         "the cursor) are printed to standard output as UTF-8, in colour when it is a\n"
         "terminal, unless NO_COLOR is set or TERM is \"dumb\"; nothing when a graphics\n"
         "mode is shown. The window closes as the program ends:\n"
         "its final text screen stays in the terminal it was started from. Started\n"
         "without one (from a desktop menu), that screen goes wherever standard output\n"
         "goes and the window's last picture vanishes at once.\n";
}

bool LeaveOwnConsole() {
  return false;
}

}  // namespace host
