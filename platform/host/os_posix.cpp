// SPDX-License-Identifier: GPL-2.0-or-later
// The operating system's services on Linux and other POSIX systems: file
// names are bytes (UTF-8 as they come), standard output is a file descriptor.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/host/os.h"

namespace host {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

// O_CREAT with O_EXCL makes the test for an existing name and the making one step, so two
// processes cannot both get the same file. A symbolic link at the name counts as something there,
// even when it leads nowhere.
std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error,
                         unsigned permissions) {
  taken = false;
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
  if (fd < 0) {
    // Only these two codes let a caller go on to another name; `error` is left untouched for them.
    taken = errno == EEXIST || errno == ELOOP;
    if (!taken) error = std::strerror(errno);
    return nullptr;
  }
  // From here the stream owns the descriptor, and closing the stream closes it.
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    // The reason is read before close and remove, which may change errno. The file was made just
    // above, so it is removed rather than left behind empty.
    error = std::strerror(errno);
    close(fd);
    std::remove(path.c_str());
  }
  return f;
}

PathKind KindOfPath(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder is a folder. A link that leads nowhere, or a path
  // that cannot be looked up, counts as nothing.
  if (stat(path.c_str(), &st) != 0) return PathKind::kNothing;
  if (S_ISREG(st.st_mode)) return PathKind::kFile;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kOther;
}

bool RemoveFile(const std::string& path) {
  return std::remove(path.c_str()) == 0;
}

const char* PathSeparators() {
  return "/";
}

namespace {

// Block devices and sockets are left out, so InspectOutputTarget refuses them.
bool WrittenInPlace(mode_t mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode);
}

// SIGPIPE held back while a pipe is written: a reader that goes away is a
// failed write (EPIPE), not the end of the process.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    // The mask belongs to the calling thread; `before_` keeps the earlier one for the destructor.
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~PipeSignalHeld() {
    // Where the caller already blocked SIGPIPE, a pending one may be the caller's own and stays.
    // Otherwise it has to be taken out before the old mask returns, since unblocking would deliver
    // it and by default end the process.
    if (!sigismember(&before_, SIGPIPE)) {
      sigset_t pending;
      const timespec now{};
      if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
        // The zero timeout makes this collect a pending signal without ever waiting for one.
        sigtimedwait(&pipe_, nullptr, &now);
      }
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  // A copy would restore the signal mask a second time.
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t before_;
};

// Writes all of `bytes`; a descriptor that takes no more for now (EAGAIN) is
// waited for until `deadline`.
bool WriteAll(int fd, std::string_view bytes,
              std::optional<std::chrono::steady_clock::time_point> deadline, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      // A write may take only a part: of 10 bytes with 4 taken, the next round offers the
      // remaining 6.
      bytes.remove_prefix(size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      error = std::strerror(errno);
      return false;
    }
    // Reached when nothing was taken for now. A timeout of -1 lets poll wait without limit.
    int timeout_ms = -1;
    if (deadline) {
      const auto left = *deadline - std::chrono::steady_clock::now();
      // Rounded up, so 0.3 ms left waits 1 ms instead of polling with 0 in a busy loop; only a
      // deadline reached or passed gives 0 or less.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      if (ms <= 0) {
        error = "its reader took no more before the time limit";
        return false;
      }
      // Keeps the count within an int. A longer wait simply comes round again, with the time left
      // worked out anew.
      timeout_ms = int(std::min<decltype(ms)>(ms, 1'000'000'000));
    }
    pollfd p{fd, POLLOUT, 0};
    // A timeout, an interruption and a ready descriptor all lead back to write, which reports a
    // reader that has gone; the deadline is tested again before the next wait.
    if (poll(&p, 1, timeout_ms) < 0 && errno != EINTR) {
      error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

OutputTarget InspectOutputTarget(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, where stat would report only what it leads to.
  if (lstat(path.c_str(), &st) != 0) {
    // ENOENT also comes when the folder is missing; CheckFolderTakesFiles is what tells the two
    // apart.
    if (errno == ENOENT) return {OutputTarget::kMissing, 0, {}};
    return {OutputTarget::kRefused, 0, std::strerror(errno)};
  }
  if (S_ISLNK(st.st_mode)) {
    struct stat to;
    // So /dev/stdout passes while it leads to a terminal or a pipe, but is refused when output is
    // redirected into a regular file.
    if (stat(path.c_str(), &to) == 0 && WrittenInPlace(to.st_mode)) {
      // The whole mode is kept, file type included, because WriteInPlace asks it whether the
      // target is a pipe.
      return {OutputTarget::kInPlace, unsigned(to.st_mode), {}};
    }
    return {OutputTarget::kRefused, 0,
            "it is a symbolic link (output files are not written through one)"};
  }
  if (S_ISDIR(st.st_mode)) return {OutputTarget::kRefused, 0, "it is a folder"};
  // The mask drops the file type: 0100644 becomes 0644, ready for SetPermissions.
  if (S_ISREG(st.st_mode)) return {OutputTarget::kRegular, unsigned(st.st_mode & 07777), {}};
  if (WrittenInPlace(st.st_mode)) return {OutputTarget::kInPlace, unsigned(st.st_mode), {}};
  return {OutputTarget::kRefused, 0, "it is neither a file, a pipe nor a character device"};
}

std::string CheckOutputTarget(const std::string& path, const OutputTarget& target) {
  if (target.kind == OutputTarget::kInPlace) {
    // Asked without opening, since opening a pipe could wait for a reader or show one a writer
    // that comes and goes.
    return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
  }
  // Opened for appending and sought to its end, a file stays as it is; this
  // finds what the permission bits do not tell (root, a /proc file).
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  const bool seekable = lseek(fd, 0, SEEK_END) >= 0;
  // Taken before close, which may change errno.
  const std::string reason = seekable ? "" : std::strerror(errno);
  close(fd);
  return reason;
}

std::string CheckFolderTakesFiles(const std::string& folder) {
  // Making a name in a folder needs both write and search permission on it.
  return access(folder.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

bool WriteInPlace(const std::string& path, const OutputTarget& target, std::string_view bytes,
                  std::optional<pc::Nanos> patience, std::string& error) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // Fixed once, before opening, so `patience` covers the whole write and not each wait.
  if (patience) deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(*patience);
  // O_NONBLOCK makes opening a pipe without a reader fail with ENXIO, and makes a full one answer
  // EAGAIN, which WriteAll needs to keep its deadline. Without O_CREAT or O_TRUNC, opening neither
  // makes nor empties a file.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENXIO && S_ISFIFO(target.mode) ? "no process reads from the pipe"
                                                    : std::strerror(errno);
    return false;
  }
  struct stat st;
  // Asked of the open descriptor, because the path may lead elsewhere since it was inspected.
  bool ok = fstat(fd, &st) == 0 && WrittenInPlace(st.st_mode);
  if (!ok) error = "it is no longer a pipe or a character device";
  {
    PipeSignalHeld held;
    ok = ok && WriteAll(fd, bytes, deadline, error);
  }
  // An earlier failure keeps its own reason.
  if (close(fd) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  return ok;
}

void SetPermissions(std::FILE* file, unsigned permissions) {
  // Unlike the mode given to open, this is not reduced by the umask.
  fchmod(fileno(file), permissions & 07777);
}

bool MoveOverFile(const std::string& from, const std::string& to, std::string& error) {
  // rename works only within one file system; across two it fails and `to` stays as it was.
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
}

unsigned long ProcessId() {
  return static_cast<unsigned long>(getpid());
}

LocalTimeReading ReadLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  LocalTimeReading reading;
  localtime_r(&now.tv_sec, &reading.local);
  // Seconds and nanoseconds come from one reading, so they cannot straddle a change of second.
  reading.nanos = now.tv_nsec;
  return reading;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // With an argc of 0 there is no program name to skip, and the range is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StdoutShowsColours() {
  return isatty(STDOUT_FILENO) == 1;
}

bool WriteStdout(std::string_view text, std::string& error) {
  // Cleared so that an older error is not reported; a failure that sets none gets the general
  // text.
  errno = 0;
  const size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && written == text.size()) return true;
  error = errno ? std::strerror(errno) : "write error";
  return false;
}

const char* ConsoleHelpText() {
  return "Ctrl-C in the terminal is Ctrl-Break for the program.\n"
         "\n"
         "Output files (--screenshot, --dump-screen) are written whole or not at all:\n"
         "under a temporary name in their folder, then renamed into place. A symbolic\n"
         "link is refused, except one to a pipe or a character device (/dev/stdout);\n"
         "a pipe is written only while a process reads from it, and waited for at\n"
         "most until the time limit.\n"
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
