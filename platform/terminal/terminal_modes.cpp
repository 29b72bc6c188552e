// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace term {
namespace {

constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// ESC \ ends a string (a sixel or kitty command) a write was cut off in; a
// CSI cut off ends at its ESC.
constexpr std::string_view kLeaveFirst = "\x1b\\\x1b[?2026l";
constexpr std::string_view kLeave = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Writes all of it, as far as the terminal takes it: a full or gone
// terminal does not hold the exit up.
void WriteAll(int fd, const char* data, size_t size) {
  int stalls = 0;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (++stalls > 3) {
      return;
    }
  }
}

}  // namespace

std::string LeavingSequence(std::string_view image_cleanup) {
  std::string s(kLeaveFirst);
  s += image_cleanup;
  s += kLeave;
  return s;
}

TerminalModes::TerminalModes(int in, int out) : in_(in), out_(out) {
  saved_ok_ = tcgetattr(in_, &saved_) == 0;
  if (saved_ok_) Enter();
}

void TerminalModes::SetImageCleanup(std::string_view sequence) {
  const size_t n = sequence.size() <= kMaxCleanup ? sequence.size() : 0;
  cleanup_size_ = 0;
  std::memcpy(cleanup_, sequence.data(), n);
  cleanup_size_ = n;
}

void TerminalModes::Enter() {
  if (!saved_ok_ || active_) return;
  struct termios raw = saved_;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(in_, TCSANOW, &raw) != 0) return;
  active_ = 1;
  WriteAll(out_, kEnter.data(), kEnter.size());
}

void TerminalModes::Restore() {
  if (!active_) return;
  active_ = 0;
  const int saved_errno = errno;
  WriteAll(out_, kLeaveFirst.data(), kLeaveFirst.size());
  WriteAll(out_, cleanup_, cleanup_size_);
  WriteAll(out_, kLeave.data(), kLeave.size());
  tcsetattr(in_, TCSANOW, &saved_);
  errno = saved_errno;
}

}  // namespace term
