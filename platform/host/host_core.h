// SPDX-License-Identifier: GPL-2.0-or-later
// The host core that every host runs on. A host supplies only its device:
// how it waits, how it shows a frame and how it reads its keys. The core does
// the rest of a run: it delivers keys (Ctrl-Break too) and runs the scripted
// keys and screenshots at their times, shows a changed frame at the retrace
// after the change, keeps the DOS clock on the wall clock after a wait,
// stops a run at its time limit, and says so in one line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/exit_codes.h"
#include "platform/host/frame_pacer.h"
#include "platform/host/key_names.h"
#include "platform/host/options.h"
#include "platform/host/program.h"
#include "platform/host/script_queue.h"
#include "platform/host/wall_clock.h"
#include "platform/pc/machine.h"

namespace host {

// A time of the command line (milliseconds) on the machine's clock.
inline constexpr pc::Nanos MsToNanos(uint64_t ms) {
  return ms * pc::kNanosPerMilli;
}

// What differs from host to host.
class HostDevice {
 public:
  virtual ~HostDevice() = default;
  // Appends the keys pressed since the last call. The device handles its own
  // events here too (a closed window ends the run: pc::Exit).
  virtual void PollKeys(pc::Machine& machine, std::vector<HostKey>& keys) = 0;
  // Whether the picture must be shown again: it changed since it was last
  // shown, or the device lost it (a window exposed or resized).
  virtual bool FramePending(const pc::Machine& machine) const = 0;
  // Shows the picture as the machine has it now.
  virtual void Show(const pc::Machine& machine) = 0;
  // Lets the machine's clock reach `wake`, or less when input arrives first.
  virtual void Wait(pc::Machine& machine, pc::Nanos wake) = 0;
};

// A press for the keyboard buffer, or Ctrl-Break, which runs the break hook.
void DeliverKey(pc::Machine& machine, const HostKey& key);

// What the core does besides the device's part.
struct CoreSettings {
  std::string program;  // the prefix of its messages ("tika")
  // Keep the DOS date and time on the wall clock, also when that is set while
  // the program runs: after every wait the DOS clock is re-based on it.
  // Otherwise they run on from their power-on values with the machine's clock.
  bool follow_wall_clock = false;
  WallClock wall_clock;  // empty: the host's local time
  // A run still going at this time of the machine's clock ends with 124.
  std::optional<pc::Nanos> time_limit;
  bool time_limit_given = false;  // by --max-time; else the default one
  // True once for each run of Ctrl-C in the terminal (Ctrl-Break for the
  // program); empty: no terminal to watch.
  std::function<bool()> take_interrupt;
};

// The core's settings for a run of `options`. On the virtual clock (headless)
// the DOS clock runs on from its start and the time limit is there by
// default; on a real clock the DOS clock follows the wall clock unless --date
// or --time set it, and there is a time limit only when --max-time gives one.
CoreSettings CoreSettingsFor(const ProgramInfo& program, const Options& options,
                             bool virtual_clock);

class HostCore : public pc::Host {
 public:
  // Without a device (headless) nothing is shown, no keys come but the
  // scripted ones, and time passes by the clock's own sleep.
  HostCore(HostDevice* device, CoreSettings settings);
  HostCore(const HostCore&) = delete;
  HostCore& operator=(const HostCore&) = delete;

  // Scripted keys and actions (screenshots, probes) when the machine's clock
  // reaches `at`, in the order of their times; at equal times in the order
  // they were added.
  void AddKey(pc::Nanos at, HostKey key);
  void AddAction(pc::Nanos at, std::function<void(pc::Machine&)> action);
  void SetTimeLimit(pc::Nanos at) { settings_.time_limit = at; }
  // Called at the start of every Idle, before time passes: tests and
  // benchmarks watch the machine at each wait with it.
  void SetProbe(std::function<void(pc::Machine&, pc::Nanos until)> probe) {
    probe_ = std::move(probe);
  }

  // When following the wall clock: re-bases the machine's DOS date and time
  // on it. Idle does so before it returns; call it once before the run.
  void FollowWallClock(pc::Machine& machine);

  void Idle(pc::Machine& machine, pc::Nanos until, bool wake_on_key) override;

  // After the program's end: runs the actions still pending (screenshots of
  // the final screen) and shows the last frame.
  void Finish(pc::Machine& machine);
  // Keeps showing the last screen as the adapter shows it (a blinking cursor
  // blinks) until `released` says so or Ctrl-C comes. The device takes the
  // keys meanwhile as it sees fit.
  void Hold(pc::Machine& machine, const std::function<bool()>& released);

  // Whether the time limit ended the run.
  bool time_limit_reached() const { return time_limit_reached_; }
  // The time the run has left at `now` on the machine's clock before its
  // limit (0 once there); nothing without a limit.
  std::optional<pc::Nanos> TimeLeft(pc::Nanos now) const;
  const CoreSettings& settings() const { return settings_; }

 private:
  void TakeInput(pc::Machine& machine);
  void ShowWhenDue(const pc::Machine& machine, pc::Nanos now, pc::Nanos& wake);

  HostDevice* device_;
  CoreSettings settings_;
  ScriptQueue script_;
  FramePacer pacer_;
  std::function<void(pc::Machine&, pc::Nanos)> probe_;
  std::vector<HostKey> keys_;  // what the device read, reused from wait to wait
  bool time_limit_reached_ = false;
};

// The title of a run: the program's own for `config` ("tika 1996"), else its
// name.
std::string RunTitle(const ProgramInfo& program, const pc::MachineConfig& config);

// The line (without its line end) that says the time limit stopped the run,
// and whether --max-time gave that limit.
std::string TimeLimitMessage(const CoreSettings& settings);

// Runs the program on `machine` with `core` as its host, from the DOS clock on
// the wall clock (when followed) to the program's end and Finish, with the
// time limit's line on standard error when that ended it. Returns the
// program's exit code.
int RunProgramOn(HostCore& core, pc::Machine& machine, const ProgramInfo& program);

}  // namespace host
