// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/power_on.h"

#include <algorithm>

#include "platform/pc/fonts.h"
#include "platform/pc/interrupts.h"

namespace pc {

// Brings a machine to its start-up state: fonts and keyboard buffer first, then the video mode,
// and last the timer.
void PowerOn(Machine& m) {
  auto raw = m.memory.Raw();
  std::copy(kFont8x8.begin(), kFont8x8.end(), raw.begin() + kRomFont8x8.Linear());
  std::copy(kFont8x16.begin(), kFont8x16.end(), raw.begin() + kRomFont8x16.Linear());
  m.memory.SetBda16(0x80, bda::kKeyBufferStart);
  m.memory.SetBda16(0x82, bda::kKeyBufferEnd);
  m.keyboard.Reset();
  const uint16_t mode = m.config.startup_mode;
  SetVideoMode(m, uint8_t(mode & 0xFF));
  // The low byte is the mode; 256 and up also loads the 8x8 font: 0103h is mode 3 with it.
  if (mode >= 256) {
    Registers r;
    r.ax = 0x1112;
    Int10(m, r);
  }
  m.WaitUntil(m.clock.Now());  // sets the timer tick
}

}  // namespace pc
