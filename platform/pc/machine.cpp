// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/machine.h"

#include <algorithm>

#include "platform/pc/interrupts.h"
#include "platform/pc/power_on.h"

namespace pc {

namespace {
// Builds the machine and lets its time pass. WaitUntil hands control to the host if one is set,
// otherwise sleeps on the clock, and then refreshes the BIOS tick count. Date, Time and the tick
// count all add the clock to the starting time of day, so they agree.
constexpr Nanos kNanosPerDay = 86'400ull * 1'000'000'000ull;

Nanos TimeOfDay(const DosTime& t) {
  return ((t.hour * 60ull + t.minute) * 60ull + t.second) * 1'000'000'000ull +
         t.hundredths * 10'000'000ull;
}
}  // namespace

Machine::Machine(Clock& c, const MachineConfig& cfg)
    : clock(c), config(cfg), vga(c), keyboard(memory), heap(cfg.heap_bytes), dos_clock_(cfg) {
  // Attached first, so that anything PowerOn does in the video window reaches the adapter.
  memory.AttachVideo(&vga);
  PowerOn(*this);
}

void Machine::UpdateTimerTick() {
  // The remainder restarts the ticks at midnight. Below, dividing by 1000 first keeps the product
  // within 64 bits; 09:04:00 gives 594259 ticks.
  const Nanos since_midnight = (TimeOfDay(dos_clock_.time) + clock.Now()) % kNanosPerDay;
  // 1193180 / 65536 ticks per second.
  const uint64_t ticks = since_midnight / 1000 * 1193180 / 65536 / 1'000'000;
  memory.Write32({kBiosDataSegment, bda::kTimerTicks}, uint32_t(ticks));
}

void Machine::WaitUntil(Nanos t, bool wake_on_key) {
  if (host_)
    host_->Idle(*this, t, wake_on_key);
  else
    clock.SleepUntil(t);
  UpdateTimerTick();
}

void Machine::PollRetraceUntil(bool set) {
  const Nanos now = clock.Now();
  const Nanos edge = vga.NextRetraceEdge(now, set);
  if (edge > now) WaitUntil(edge);
}

DosDate Machine::Date() const {
  const Nanos total = TimeOfDay(dos_clock_.time) + clock.Now();
  // Counts midnights passed: a start at 23:00 plus two hours totals 25 hours, so one day.
  return AddDays(dos_clock_.date, int64_t(total / kNanosPerDay));
}

void Machine::SetDosClock(const DosClockStart& start) {
  dos_clock_ = start;
  UpdateTimerTick();
}

DosTime Machine::Time() const {
  const Nanos in_day = (TimeOfDay(dos_clock_.time) + clock.Now()) % kNanosPerDay;
  // Hundredths since midnight: 09:04 is 3264000, which gives hour 9 and minute 544 % 60 = 4.
  const uint64_t cs = in_day / 10'000'000;
  return DosTime{uint8_t(cs / 360000), uint8_t(cs / 6000 % 60), uint8_t(cs / 100 % 60),
                 uint8_t(cs % 100)};
}

int RunProgram(Machine& machine, void (*entry)(Machine&)) {
  try {
    entry(machine);
    return 0;
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

}  // namespace pc
