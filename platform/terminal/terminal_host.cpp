// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/host/exit_codes.h"
#include "platform/pc/dos.h"
#include "platform/pc/text_screen.h"
#include "platform/terminal/damage.h"

namespace term {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kAcknowledge = "\x1b[c";  // DA1
constexpr std::string_view kClear = "\x1b[0m\x1b[2J";

// The terminal opened once more for writing without blocking. Its own open
// file description: the shell's, shared through standard output, stays
// blocking. -1 when the terminal has no name to open.
int OpenForWriting(int fd) {
  const char* name = ttyname(fd);
  if (!name) return -1;
  return open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

Drawing ChooseDrawing(host::TerminalWay way, const Capabilities& caps, bool answered,
                      PixelSize cell) {
  switch (way) {
    case host::TerminalWay::kKitty:
      return Drawing::kKitty;
    case host::TerminalWay::kSixel:
      return Drawing::kSixel;
    case host::TerminalWay::kBlocks:
      return Drawing::kQuadrants;
    case host::TerminalWay::kText:
      return Drawing::kHalfBlocks;
    case host::TerminalWay::kAuto:
      break;
  }
  if (!answered) return Drawing::kHalfBlocks;
  if (caps.kitty_graphics) return Drawing::kKitty;
  if (caps.sixel && cell.width > 0 && cell.height > 0) return Drawing::kSixel;
  return Drawing::kQuadrants;
}

ColourDepth ChooseDepth(const char* colorterm, const Capabilities& caps) {
  const std::string_view c = colorterm ? colorterm : "";
  if (c == "truecolor" || c == "24bit" || caps.true_colour || caps.kitty_graphics)
    return ColourDepth::kTrue;
  return ColourDepth::k256;
}

TerminalDevice::TerminalDevice(TerminalSetup setup, host::SignalWatch* signals)
    : setup_(std::move(setup)), signals_(signals) {
  // The writing descriptor is ours to close only when the terminal could be opened by name.
  // Otherwise frames go to `setup_.out` as it was given, and the destructor leaves that one open.
  write_fd_ = OpenForWriting(setup_.out);
  own_write_fd_ = write_fd_ >= 0;
  if (!own_write_fd_) write_fd_ = setup_.out;
  decoder_.erase = setup_.erase;
  // The reader counts DA1 answers from the start of the probe on, so the count so far is kept and
  // subtracted in CanSend. Only answers to frames are then set against `acks_sent_`.
  da1_base_ = setup_.reader.da1_answers;
  blocks_.depth = text_.depth = setup_.depth;
  Measure();
  // Keys typed while the terminal was asked what it can do.
  Decode(setup_.input);
  setup_.input.clear();
}

TerminalDevice::~TerminalDevice() {
  if (own_write_fd_) close(write_fd_);
}

std::string TerminalDevice::ForOuterTerminal(std::string sequence) const {
  return setup_.inside_tmux ? TmuxPassthrough(sequence) : sequence;
}

std::string TerminalDevice::ImageCleanup() const {
  return setup_.drawing == Drawing::kKitty ? ForOuterTerminal(KittyDelete(kitty_.id)) : "";
}

void TerminalDevice::Measure() {
  winsize ws{};
  // A failed call or a size of zero keeps the last known size. The test also keeps the divisions
  // below from dividing by zero.
  if (ioctl(setup_.out, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  size_.columns = ws.ws_col;
  size_.rows = ws.ws_row;
  if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
    // Whole pixels per cell, the remainder dropped: 1283 pixels over 80 columns make cells 16
    // wide. A terminal that reports no pixel size gets the cell size the reader holds.
    size_.cell = {ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row};
  } else {
    size_.cell = setup_.reader.capabilities.cell;
  }
}

// A new size, or the terminal back after a stop: everything drawn again.
void TerminalDevice::Redraw() {
  Measure();
  // Forgetting what is shown makes the next Encode clear the screen and draw everything. `redraw_`
  // makes FramePending report a frame even when the program changed nothing, so that Show runs and
  // marks it held.
  shows_ = Shows::kNothing;
  redraw_ = true;
}

void TerminalDevice::Decode(std::string_view bytes) {
  if (bytes.empty()) return;
  std::vector<KeyEvent> events;
  DecodeKeys(decoder_, bytes, events);
  // The core gives every press its release.
  for (const KeyEvent& e : events) {
    if (e.pressed) keys_.push_back(e.key);
  }
}

void TerminalDevice::ReadInput(pc::Nanos now) {
  char buffer[4096];
  for (;;) {
    pollfd p{setup_.in, POLLIN, 0};
    // Polling with no timeout before each read keeps a blocking descriptor from stopping the run
    // when no input is there.
    if (poll(&p, 1, 0) <= 0) return;
    const ssize_t n = read(setup_.in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of file and read errors other than the two above both count as a hangup. PollKeys acts
    // on it later, so Wait and Drain can come here without ending the run themselves.
    if (n <= 0) {
      gone_ = true;
      return;
    }
    std::string input;
    ReadAnswers(setup_.reader, std::string_view(buffer, size_t(n)), input);
    Decode(input);
    last_input_ = now;
    // A read that did not fill the buffer took what there was. A full one may have left more, so
    // the loop polls again.
    if (size_t(n) < sizeof buffer) return;
  }
}

// A lone Esc, or what looked like the start of an answer, once nothing more
// came for a while.
void TerminalDevice::ExpireInput(pc::Nanos now) {
  if (!AnswerPending(setup_.reader) && !KeysPending(decoder_)) return;
  // With the last input at 100 ms, nothing expires before 150 ms. Each read that brings bytes
  // moves `last_input_` and starts the wait anew.
  if (now < last_input_ + kLoneEscWait) return;
  std::string input;
  // The order matters: bytes the answer reader gives up go through the decoder first, and only
  // then are the decoder's own pending bytes expired. An Esc held back by the reader thus becomes
  // a key in this same call.
  FlushAnswers(setup_.reader, input);
  Decode(input);
  std::vector<KeyEvent> events;
  ExpireKeys(decoder_, events);
  for (const KeyEvent& e : events) {
    if (e.pressed) keys_.push_back(e.key);
  }
}

void TerminalDevice::PollKeys(pc::Machine& m, std::vector<host::HostKey>& keys) {
  if (signals_ && signals_->TakeRedraw()) Redraw();
  const pc::Nanos now = m.clock.Now();
  ReadInput(now);
  ExpireInput(now);
  // A terminal that hung up ends the run as the hangup signal does.
  if (gone_) pc::Exit(host::kExitSignalBase + SIGHUP);
  // Besides what was just read, `keys_` holds keys that Wait read since the last poll, in the
  // order they were typed.
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
}

bool TerminalDevice::FramePending(const pc::Machine& m) const {
  return redraw_ || stage_.Pending(m);
}

void TerminalDevice::Show(const pc::Machine& m) {
  pc::FrameChanges changes;
  const pc::Frame& frame = stage_.Scan(m, &changes);
  if (held_rows_.size() != size_t(frame.height)) {
    held_rows_.assign(size_t(frame.height), HeldColumns{});
    held_all_ = true;
  }
  // These changes hold the whole frame, so the row spans are left alone; Send ignores them while
  // `held_all_` is set.
  if (changes.geometry || changes.border || !changes.colours.empty() || redraw_) {
    held_all_ = true;
  } else {
    for (const pc::RowChange& r : changes.rows) {
      HeldColumns& h = held_rows_[size_t(r.y)];
      // An empty span is replaced, not merged: taking the minimum with its x0 of 0 would stretch
      // the change to the left edge. Two real spans become the one that covers both, so 10..20 and
      // 50..60 give 10..60.
      if (h.x0 >= h.x1) {
        h = {r.x0, r.x1};
      } else {
        h = {std::min(h.x0, r.x0), std::max(h.x1, r.x1)};
      }
    }
  }
  // Changes add up over frames that could not be sent. Clearing `redraw_` loses nothing even if
  // Send holds back, since `held_` and `held_all_` carry the request on.
  held_ = held_ || changes.Any() || redraw_;
  redraw_ = false;
  Send(m);
}

bool TerminalDevice::CanSend() const {
  // A frame begun must be written out before the next is encoded, so `out_` never queues a second
  // one.
  if (out_sent_ < out_.size()) return false;
  if (!setup_.answered) return true;
  const int answered = setup_.reader.da1_answers - da1_base_;
  // With a base of 1, 6 frames sent and a count of 3, two frames are answered and four are not, so
  // the next one waits. One more answer lets it go.
  return acks_sent_ - answered < kMaxUnanswered;
}

void TerminalDevice::Encode(const pc::Machine& m, const pc::Frame& frame, const Damage& held,
                            std::string& body) {
  Damage damage = held;
  const bool text = pc::ReadTextScreen(m).is_text;
  const Shows now = text ? Shows::kText : Shows::kGraphics;
  if (now != shows_) {
    // A mode of the other kind, or everything lost: the screen cleared and
    // drawn whole, in the same write.
    if (kitty_.width > 0) body += ForOuterTerminal(KittyDelete(kitty_.id));
    // The records of what is drawn must go with the screen. If they stayed, the encoders would
    // take cleared parts for parts still shown.
    kitty_ = KittyPicture{};
    sixel_.drawn.reset();
    blocks_.shown.clear();
    text_.shown.clear();
    body += kClear;
    damage.all = true;
    shows_ = now;
  }
  if (text) {
    const TextPage page = TextPageOf(m, frame);
    const std::optional<CellRect> fit = FitText(size_, page.columns, page.rows);
    // A terminal made smaller than the page shows its top left part.
    text_.place = fit ? *fit
                      : CellRect{0, 0, std::min(size_.columns, page.columns),
                                 std::min(size_.rows, page.rows)};
    EncodeText(text_, page, damage, frame.height, body);
    return;
  }
  Drawing drawing = setup_.drawing;
  std::optional<SixelPlacement> sixel;
  if (drawing == Drawing::kSixel) {
    // The fallback is chosen anew for each frame and leaves `setup_.drawing` alone, so sixel comes
    // back once a measurement makes it fit.
    sixel = FitSixel(size_, frame.width, setup_.reader.capabilities.sixel_max);
    if (!sixel) drawing = Drawing::kQuadrants;  // no cell size in pixels
  }
  std::string images;
  switch (drawing) {
    case Drawing::kKitty:
      kitty_.place = FitPicture(size_);
      EncodeKitty(kitty_, frame, damage, images);
      break;
    case Drawing::kSixel:
      // A picture drawn at another place says nothing about the cells at the new one, so its
      // record is dropped before the place changes.
      if (!(sixel_.place == *sixel)) sixel_.drawn.reset();
      sixel_.place = *sixel;
      sixel_.cell = size_.cell;
      EncodeSixel(sixel_, frame, damage, images);
      break;
    case Drawing::kQuadrants:
    case Drawing::kHalfBlocks:
      blocks_.place = FitPicture(size_);
      EncodeBlocks(
          blocks_,
          drawing == Drawing::kQuadrants ? BlockShape::kQuadrants : BlockShape::kHalfBlocks, frame,
          damage, body);
      break;
  }
  // Cells were written straight into `body`, for tmux to draw. Image commands are gathered apart
  // because only they need the passthrough.
  if (!images.empty()) body += ForOuterTerminal(std::move(images));
}

void TerminalDevice::Send(const pc::Machine& m) {
  if (!held_ || !CanSend()) return;
  // The frame is taken from the stage at the time of sending, not stored with the changes, so
  // frames skipped meanwhile cost no output.
  const pc::Frame& frame = stage_.frame();
  Damage damage;
  damage.all = held_all_;
  if (!held_all_) {
    // Adjacent rows with changed columns make one rectangle over them.
    for (int y = 0; y < frame.height;) {
      const int y0 = y;
      // Starts as an empty span that the first row replaces. Row 4 with 10..20 and row 5 with
      // 15..40, followed by an unchanged row, give one rectangle at x 10, y 4, 30 wide and 2 high.
      int x0 = frame.width, x1 = 0;
      for (; y < frame.height && held_rows_[size_t(y)].x0 < held_rows_[size_t(y)].x1; ++y) {
        x0 = std::min(x0, held_rows_[size_t(y)].x0);
        x1 = std::max(x1, std::min(held_rows_[size_t(y)].x1, frame.width));
      }
      // An unchanged row must be stepped over here, or the outer loop would stay on it. In the
      // other branch, a span wholly beyond the right edge comes out empty and adds no rectangle.
      if (y == y0) {
        ++y;
      } else if (x0 < x1) {
        damage.rects.push_back({x0, y0, x1 - x0, y - y0});
      }
    }
  }
  std::string body;
  Encode(m, frame, damage, body);
  held_ = false;
  held_all_ = false;
  std::fill(held_rows_.begin(), held_rows_.end(), HeldColumns{});
  // Nothing to write means no DA1 request either, so `acks_sent_` stays in step with the requests
  // really queued.
  if (body.empty()) return;
  // Inside tmux the frame is tmux's to draw (cells) or goes by passthrough
  // (images): an update of the outer terminal is not ours to synchronize.
  const bool sync = setup_.reader.capabilities.synchronized_output && !setup_.inside_tmux;
  if (sync) out_ += kSyncBegin;
  out_ += body;
  if (sync) out_ += kSyncEnd;
  if (setup_.answered) {
    // The request goes last, so its answer comes after the frame was read. Passed through tmux, it
    // is answered by the outer terminal; a bare one tmux would answer itself.
    out_ += ForOuterTerminal(std::string(kAcknowledge));
    ++acks_sent_;
  }
  Flush();
}

void TerminalDevice::Flush() {
  while (out_sent_ < out_.size()) {
    const ssize_t n = write(write_fd_, out_.data() + out_sent_, out_.size() - out_sent_);
    if (n > 0) {
      out_sent_ += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The rest stays in `out_` from `out_sent_` on, and goes when Wait or Drain finds the
      // terminal writable.
      return;
    } else {
      // The terminal is gone: what it did not take is dropped.
      break;
    }
  }
  out_.clear();
  out_sent_ = 0;
}

void TerminalDevice::Drain(const pc::Machine& m, pc::Nanos wait) {
  const pc::Nanos end = m.clock.Now() + wait;
  for (;;) {
    Send(m);
    // Done once the last frame is written; its answer is not waited for.
    if (!held_ && out_sent_ == out_.size()) return;
    const pc::Nanos now = m.clock.Now();
    if (now >= end) return;
    pollfd fds[2] = {{setup_.in, POLLIN, 0}, {write_fd_, POLLOUT, 0}};
    // Writability is asked for only with output left. An idle terminal is nearly always writable
    // and would make the loop spin.
    const nfds_t n = out_sent_ < out_.size() ? 2 : 1;
    const pc::Nanos left = end - now;
    const timespec timeout{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
    if (ppoll(fds, n, &timeout, nullptr) <= 0) continue;
    if (n == 2 && fds[1].revents) Flush();
    // Answers arrive as input, and without reading them CanSend could refuse the last frame until
    // the time is up.
    if (fds[0].revents) ReadInput(now);
    if (gone_) return;
  }
}

void TerminalDevice::Wait(pc::Machine& m, pc::Nanos wake) {
  const pc::Nanos now = m.clock.Now();
  pc::Nanos until = wake;
  // Wakes in time for a lone Esc to expire, even when the caller would sleep longer.
  if (AnswerPending(setup_.reader) || KeysPending(decoder_))
    until = std::min(until, last_input_ + kLoneEscWait);
  pollfd fds[3];
  nfds_t n = 0;
  fds[n++] = {setup_.in, POLLIN, 0};
  const int wake_fd = signals_ ? signals_->wake_fd() : -1;
  if (wake_fd >= 0) fds[n++] = {wake_fd, POLLIN, 0};
  const bool writing = out_sent_ < out_.size();
  if (writing) fds[n++] = {write_fd_, POLLOUT, 0};
  const pc::Nanos left = until > now ? until - now : 0;
  const timespec timeout{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
  if (ppoll(fds, n, &timeout, nullptr) > 0) {
    // The writing entry is added last, so it is at n - 1 with or without the signal descriptor.
    // Flush and ReadInput come before Send because either can make CanSend true.
    if (writing && fds[n - 1].revents) Flush();
    if (fds[0].revents) ReadInput(m.clock.Now());
    if (signals_ && signals_->TakeRedraw()) Redraw();
    // The terminal took the last frame, or answered for it: the newest goes.
    Send(m);
  }
  // Runs after a timeout too, which is the case where a pending Esc has become due.
  ExpireInput(m.clock.Now());
}

}  // namespace term
