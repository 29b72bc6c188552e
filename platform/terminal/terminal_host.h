// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal as a device on the host core: the program's frames drawn in
// the terminal the program runs in, its keys read from there.
//
// The virtual PC is never held back by the terminal. The device keeps the
// newest frame and the rows changed since the last one it sent; it sends
// while no more than a few frames are unanswered (each frame ends with a DA1
// request, whose answer says the terminal has read it) and its output has
// gone out, so on a slow link intermediate frames are dropped rather than
// the program's clock slowed. A frame is one write, in a synchronized update
// where the terminal has them; nothing is sent while nothing changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_core.h"
#include "platform/host/options.h"
#include "platform/host/signals.h"
#include "platform/pc/output_stage.h"
#include "platform/terminal/cells.h"
#include "platform/terminal/colours.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/kitty.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/probe.h"
#include "platform/terminal/sixel.h"

namespace term {

// How graphics frames are drawn.
enum class Drawing : uint8_t { kKitty, kSixel, kQuadrants, kHalfBlocks };

// What the probe found out and what follows from it.
struct TerminalSetup {
  int in = 0;   // read from
  int out = 1;  // written to
  bool inside_tmux = false;
  bool answered = false;  // the probe's DA1 was answered in time
  AnswerReader reader;    // after the probe (its DA1 counted)
  std::string input;      // keys typed during the probe
  Drawing drawing = Drawing::kHalfBlocks;
  ColourDepth depth = ColourDepth::k256;
  uint8_t erase = 0x7F;  // the terminal's erase character
};

// The drawing for `way`, from what the terminal answered: kitty before
// sixel (which needs the cell size) before quadrant blocks; half blocks for
// a terminal that answered nothing. A way asked for is taken as asked.
Drawing ChooseDrawing(host::TerminalWay way, const Capabilities& caps, bool answered,
                      PixelSize cell);

// 24-bit colour where the terminal says so (COLORTERM, a 24-bit colour
// given back to DECRQSS, or kitty's graphics), else the 256 colours.
ColourDepth ChooseDepth(const char* colorterm, const Capabilities& caps);

// The wait after an Esc before it counts as the Esc key alone.
inline constexpr pc::Nanos kLoneEscWait = 50 * pc::kNanosPerMilli;
// Frames sent and not yet answered, at most: four keep 60 frames a second
// going over a link of 50 ms round trip.
inline constexpr int kMaxUnanswered = 4;

class TerminalDevice final : public host::HostDevice {
 public:
  // `signals` wakes the device on a resize and a resumption; none: not woken.
  TerminalDevice(TerminalSetup setup, host::SignalWatch* signals);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void PollKeys(pc::Machine& machine, std::vector<host::HostKey>& keys) override;
  bool FramePending(const pc::Machine& machine) const override;
  void Show(const pc::Machine& machine) override;
  void Wait(pc::Machine& machine, pc::Nanos wake) override;

  // After the program's end: lets the terminal take what is still to go and
  // sends the last frame, waiting `wait` at most (a terminal that reads
  // nothing does not hold the exit up).
  void Drain(const pc::Machine& machine, pc::Nanos wait);

  // What deletes the images we showed (nothing for cells), for the way out.
  std::string ImageCleanup() const;

 private:
  void Measure();
  void Redraw();
  void ReadInput(pc::Nanos now);
  void ExpireInput(pc::Nanos now);
  void Decode(std::string_view bytes);
  bool CanSend() const;
  void Send(const pc::Machine& machine);
  void Encode(const pc::Machine& machine, const pc::Frame& frame, const Damage& damage,
              std::string& body);
  void Flush();
  std::string ForOuterTerminal(std::string sequence) const;

  TerminalSetup setup_;
  host::SignalWatch* signals_;
  int write_fd_;  // the terminal opened again, not blocking
  bool own_write_fd_ = false;
  TerminalSize size_;
  KeyDecoder decoder_;
  std::vector<host::HostKey> keys_;
  pc::Nanos last_input_ = 0;
  pc::OutputStage stage_;
  // Per frame row, the columns changed since the last frame sent, as the
  // output stage reported them (x0 >= x1: none; every row: `held_all_`).
  struct HeldColumns {
    int x0 = 0, x1 = 0;
  };
  std::vector<HeldColumns> held_rows_;
  bool held_all_ = true;
  bool held_ = false;
  bool redraw_ = true;
  int da1_base_ = 0;  // DA1 answers before the first frame
  int acks_sent_ = 0;
  std::string out_;  // what the terminal has not taken yet
  size_t out_sent_ = 0;
  // What the terminal shows.
  enum class Shows : uint8_t { kNothing, kText, kGraphics };
  Shows shows_ = Shows::kNothing;
  KittyPicture kitty_;
  SixelPicture sixel_;
  CellPicture blocks_;
  CellPicture text_;
  bool gone_ = false;  // the terminal hung up
};

}  // namespace term
