// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/host/options.h"

namespace host {
namespace {

// Temporary names stay below the longest file name a folder takes (255).
constexpr size_t kMaxNameInTemporary = 200;

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WrittenInPlace(mode_t mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode);
}

// What a path is as an output file, found without opening it.
struct Target {
  enum Kind { kMissing, kRegular, kInPlace, kRefused } kind;
  mode_t mode = 0;    // the file's, or where a link leads
  std::string error;  // kRefused: why
};

Target Inspect(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {Target::kMissing, 0, {}};
    return {Target::kRefused, 0, std::strerror(errno)};
  }
  if (S_ISLNK(st.st_mode)) {
    struct stat to;
    if (stat(path.c_str(), &to) == 0 && WrittenInPlace(to.st_mode)) {
      return {Target::kInPlace, to.st_mode, {}};
    }
    return {Target::kRefused, 0,
            "it is a symbolic link (output files are not written through one)"};
  }
  if (S_ISDIR(st.st_mode)) return {Target::kRefused, 0, "it is a folder"};
  if (S_ISREG(st.st_mode)) return {Target::kRegular, st.st_mode, {}};
  if (WrittenInPlace(st.st_mode)) return {Target::kInPlace, st.st_mode, {}};
  return {Target::kRefused, 0, "it is neither a file, a pipe nor a character device"};
}

// SIGPIPE held back while a pipe is written: a reader that goes away is a
// failed write (EPIPE), not the end of the process.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~PipeSignalHeld() {
    if (!sigismember(&before_, SIGPIPE)) {
      sigset_t pending;
      const timespec now{};
      if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
        sigtimedwait(&pipe_, nullptr, &now);
      }
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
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
      bytes.remove_prefix(size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      error = std::strerror(errno);
      return false;
    }
    int timeout_ms = -1;
    if (deadline) {
      const auto left = *deadline - std::chrono::steady_clock::now();
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      if (ms <= 0) {
        error = "its reader took no more before the time limit";
        return false;
      }
      timeout_ms = int(std::min<decltype(ms)>(ms, 1'000'000'000));
    }
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, timeout_ms) < 0 && errno != EINTR) {
      error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool WriteInPlace(const std::string& path, mode_t mode, std::string_view bytes,
                  std::optional<pc::Nanos> patience, std::string& error) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (patience) deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(*patience);
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error =
        errno == ENXIO && S_ISFIFO(mode) ? "no process reads from the pipe" : std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && WrittenInPlace(st.st_mode);
  if (!ok) error = "it is no longer a pipe or a character device";
  {
    PipeSignalHeld held;
    ok = ok && WriteAll(fd, bytes, deadline, error);
  }
  if (close(fd) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  return ok;
}

bool WriteAndRename(const std::string& path, const Target& target, std::string_view bytes,
                    std::string& error) {
  const std::string stem = Folder(path) + "/." + BaseName(path).substr(0, kMaxNameInTemporary);
  std::string temporary;
  int fd = -1;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    temporary = stem + "." + std::to_string(getpid()) + "-" + std::to_string(n);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The file it replaces keeps its permissions.
  if (target.kind == Target::kRegular) fchmod(fd, target.mode & 07777);
  bool ok = WriteAll(fd, bytes, std::nullopt, error);
  if (close(fd) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

std::string CheckOutputFile(const std::string& path) {
  const Target target = Inspect(path);
  switch (target.kind) {
    case Target::kRefused:
      return target.error;
    case Target::kInPlace:
      return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
    case Target::kRegular: {
      // Opened for appending and sought to its end, a file stays as it is;
      // this finds what the permission bits do not tell (root, a /proc file).
      const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return std::strerror(errno);
      const bool seekable = lseek(fd, 0, SEEK_END) >= 0;
      const std::string reason = seekable ? "" : std::strerror(errno);
      close(fd);
      if (!seekable) return reason;
      break;
    }
    case Target::kMissing:
      break;
  }
  // A new file is made in the folder and renamed over the old one.
  if (access(Folder(path).c_str(), W_OK | X_OK) != 0) {
    const std::string reason = std::strerror(errno);
    return target.kind == Target::kMissing ? reason
                                           : "no new file can be made in its folder: " + reason;
  }
  return "";
}

bool WriteOutputFile(const std::string& path, std::string_view bytes,
                     std::optional<pc::Nanos> patience, std::string& error) {
  const Target target = Inspect(path);
  switch (target.kind) {
    case Target::kRefused:
      error = target.error;
      return false;
    case Target::kInPlace:
      return WriteInPlace(path, target.mode, bytes, patience, error);
    case Target::kRegular:
    case Target::kMissing:
      break;
  }
  return WriteAndRename(path, target, bytes, error);
}

std::string CannotWrite(std::string_view what, const std::string& path, const std::string& reason) {
  return "cannot write " + std::string(what) + " " + Quoted(path) + ": " + reason;
}

}  // namespace host
