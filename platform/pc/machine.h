// SPDX-License-Identifier: GPL-2.0-or-later
// The virtual PC: memory, VGA, keyboard, heap, DOS state and the clock, and the
// one place where emulated time passes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/clock.h"
#include "platform/pc/dos.h"
#include "platform/pc/heap.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/memory.h"
#include "platform/pc/vga.h"

namespace pc {

class Machine;

// Whoever shows the machine (a window, a headless run, a test). The machine
// calls it whenever the program waits; it delivers input and presents frames
// while time passes.
class Host {
 public:
  virtual ~Host() = default;
  // Let emulated time pass until `until`. Must return with clock.Now() >= until,
  // or earlier when `wake_on_key` is set and a key has arrived since the call.
  // May throw ProgramExit (window closed, time limit).
  virtual void Idle(Machine& machine, Nanos until, bool wake_on_key) = 0;
};

// Where the DOS clock starts: its date and time at power-on, from which
// Date() and Time() count on with the machine's clock.
struct DosClockStart {
  DosDate date{1995, 3, 5, 0};  // weekday recomputed
  DosTime time{9, 4, 0, 0};
};

// What the machine is switched on with; fixed for the run.
struct MachineConfig : DosClockStart {
  bool has_vga = true;  // false: a machine whose adapter the kit cannot find
  uint32_t heap_bytes = kDefaultHeapBytes;
  std::string command_tail;   // the program's DOS command line
  uint16_t startup_mode = 3;  // 0..3, 7, 259 (80x50), 0x12 or 0x13
};

class Machine {
 public:
  Machine(Clock& clock, const MachineConfig& config);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Clock& clock;
  const MachineConfig config;
  Memory memory;
  Vga vga;
  Keyboard keyboard;
  Heap heap;

  void SetHost(Host* host) { host_ = host; }

  // Lets time pass until t (never backwards). With wake_on_key it may return
  // early once a key has arrived. Keeps the BIOS timer tick up to date.
  void WaitUntil(Nanos t, bool wake_on_key = false);
  void WaitMilliseconds(uint32_t ms) { WaitUntil(clock.Now() + ms * kNanosPerMilli); }
  // Reads input status 1 until its retrace bit equals `set`, sleeping to the
  // edge instead of spinning.
  void PollRetraceUntil(bool set);

  // DOS date and time now: the clock's start plus the time passed.
  DosDate Date() const;
  DosTime Time() const;
  // Sets the DOS clock anew, as DOS's set-date and set-time calls do: the
  // machine's own clock, and all that paces on it, runs on untouched.
  const DosClockStart& dos_clock() const { return dos_clock_; }
  void SetDosClock(const DosClockStart& start);

  // Port I/O as the CPU does it; routed to the VGA.
  uint8_t In(uint16_t port) { return vga.In(port); }
  void Out(uint16_t port, uint8_t value) { vga.Out(port, value); }

  bool has_vga() const { return config.has_vga; }

 private:
  void UpdateTimerTick();
  Host* host_ = nullptr;
  DosClockStart dos_clock_;
};

// Runs a program's entry on the machine and returns its exit code: 0 when the
// entry returns, the code of a ProgramExit otherwise.
int RunProgram(Machine& machine, void (*entry)(Machine&));

}  // namespace pc
