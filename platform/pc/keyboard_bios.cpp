// SPDX-License-Identifier: GPL-2.0-or-later
// Keyboard BIOS, interrupt 16h.
#include "platform/pc/interrupts.h"

namespace pc {

namespace {
// How long one wait for a key lasts before the buffer is looked at again; the
// host wakes the wait early when a key arrives.
constexpr Nanos kKeyPoll = 55 * kNanosPerMilli;
}  // namespace

void Int16(Machine& m, Registers& r) {
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      while (!m.keyboard.HasKey()) m.WaitUntil(m.clock.Now() + kKeyPoll, true);
      r.ax = m.keyboard.Take();
      break;
    case 0x01:
    case 0x11:
      r.zero = !m.keyboard.HasKey();
      if (!r.zero) r.ax = m.keyboard.Peek();
      break;
    case 0x02:
    case 0x12:
      r.set_al(0);
      break;
    default:
      break;
  }
}

}  // namespace pc
