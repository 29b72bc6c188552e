// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's modes while a program runs in it: raw input (no echo, no
// line editing, no signal keys, so Ctrl-C arrives as 03h), the alternate
// screen, the cursor hidden, no automatic wrap; and everything put back on
// every way out, the modes exactly as they were.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>

namespace term {

// What Restore writes, with `image_cleanup` for the images: for another
// process that puts the terminal back (terminal_guard.h).
std::string LeavingSequence(std::string_view image_cleanup);

class TerminalModes {
 public:
  // Takes over the terminal `in` (its modes) and `out` (what it shows):
  // saves the modes and enters. ok() tells whether `in` is a terminal whose
  // modes could be set.
  TerminalModes(int in, int out);
  ~TerminalModes() { Restore(); }
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  bool ok() const { return saved_ok_; }
  // The modes from before Enter.
  const struct termios& saved() const { return saved_; }
  bool active() const { return active_ != 0; }

  // What Restore writes first to delete the images we showed (kitty's
  // delete command); what does not fit is left out.
  void SetImageCleanup(std::string_view sequence);

  // Raw mode, the alternate screen, the cursor hidden (again, after a stop).
  void Enter();

  // Ends whatever sequence a write was cut off in, ends a synchronized
  // update, deletes our images, resets the colours, shows the cursor,
  // turns wrapping on, leaves the alternate screen and puts the saved modes
  // back. Async-signal-safe (write and tcsetattr only, nothing allocated):
  // a signal handler may call it. Once done it does nothing until Enter.
  void Restore();

 private:
  static constexpr size_t kMaxCleanup = 128;
  int in_;
  int out_;
  struct termios saved_ {};
  bool saved_ok_ = false;
  volatile std::sig_atomic_t active_ = 0;
  char cleanup_[kMaxCleanup] = {};
  volatile size_t cleanup_size_ = 0;
};

}  // namespace term
