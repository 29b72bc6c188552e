// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's modes on a pseudo-terminal: raw while held, exactly as
// before after every way out, a signal handler's included.
#include "platform/terminal/terminal_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <string>

namespace {

// Checks term::TerminalModes against a real pseudo-terminal. The object gets the slave end for
// both input and output; the tests read the termios modes back from that slave and collect the
// escape sequences from the master. Output() consumes what it returns, so a comparison covers just
// the bytes written since the previous call, and the order of the checks matters. A pipe serves as
// the descriptor that is not a terminal.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  // What the terminal got so far.
  std::string Output() const {
    std::string out;
    char buffer[4096];
    // 50 ms without a byte counts as the end of the output, so an empty result takes that long
    // too.
    while (poll(std::array<pollfd, 1>{{{master, POLLIN, 0}}}.data(), 1, 50) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      // A failed read gives -1, which size_t would turn into a huge length for append.
      if (n <= 0) break;
      out.append(buffer, size_t(n));
    }
    return out;
  }
  struct termios Modes() const {
    struct termios t {};
    EXPECT_EQ(tcgetattr(slave, &t), 0);
    return t;
  }
};

// Everything `stty -g` prints.
bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

const std::string kEntered = "\x1b[?1049h\x1b[?25l\x1b[?7l";
const std::string kCleanup = "\x1b_Ga=d,d=I,i=7,q=2\x1b\\";
// Undoes kEntered in reverse order, with kCleanup sent before the alternate screen is left.
// kCleanup must stay defined above, since these strings are initialised in order of definition.
const std::string kRestored =
    "\x1b\\\x1b[?2026l" + kCleanup + "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

TEST(TerminalModes, RawWhileHeldAndExactlyAsBeforeAfter) {
  Pty pty;
  // Modes of the user's own, to see them come back.
  struct termios before = pty.Modes();
  before.c_cc[VERASE] = 0x08;
  before.c_lflag |= ECHOCTL;
  before.c_iflag |= IUTF8;
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);
  // tcsetattr reports success if any one change took effect, so the reference is what the terminal
  // now says.
  before = pty.Modes();
  {
    term::TerminalModes modes(pty.slave, pty.slave);
    ASSERT_TRUE(modes.ok());
    EXPECT_TRUE(modes.active());
    const struct termios raw = pty.Modes();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(pty.Output(), kEntered);
    modes.SetImageCleanup(kCleanup);
  }
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_EQ(pty.Output(), kRestored);
}

term::TerminalModes* g_modes = nullptr;
void RestoreOnSignal(int) {
  g_modes->Restore();
}

TEST(TerminalModes, RestoredFromASignalHandlerAndEnteredAgain) {
  Pty pty;
  const struct termios before = pty.Modes();
  term::TerminalModes modes(pty.slave, pty.slave);
  modes.SetImageCleanup(kCleanup);
  EXPECT_EQ(pty.Output(), kEntered);
  g_modes = &modes;
  struct sigaction action {
  }, old{};
  action.sa_handler = RestoreOnSignal;
  sigaction(SIGUSR1, &action, &old);
  // raise returns only after the handler has run in this thread, so the checks below see its
  // finished work.
  raise(SIGUSR1);
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_FALSE(modes.active());
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_EQ(pty.Output(), kRestored);
  // Again: nothing more to do.
  modes.Restore();
  EXPECT_EQ(pty.Output(), "");
  // Continued after a stop: raw again, and back once more at the end.
  modes.Enter();
  EXPECT_EQ(pty.Modes().c_lflag & ICANON, 0u);
  EXPECT_EQ(pty.Output(), kEntered);
  modes.Restore();
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  // The cleanup is expected a second time although SetImageCleanup was called once: it outlasts a
  // Restore.
  EXPECT_EQ(pty.Output(), kRestored);
}

TEST(TerminalModes, NotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    term::TerminalModes modes(fds[0], fds[1]);
    EXPECT_FALSE(modes.ok());
    EXPECT_FALSE(modes.active());
  }
  // With the last writer closed, an empty pipe reads as end of file, 0; with it open, the read
  // would block.
  close(fds[1]);
  char c;
  EXPECT_EQ(read(fds[0], &c, 1), 0);  // nothing was written
  close(fds[0]);
}

}  // namespace
