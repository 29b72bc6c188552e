// SPDX-License-Identifier: GPL-2.0-or-later
// WaitMilliseconds. The console's calibrated busy loop is modelled by the
// machine's clock: n milliseconds of emulated time pass.
#include "platform/console/text_console.h"

namespace con {

void TextConsole::WaitMilliseconds(uint16_t ms) {
  if (ms == 0) return;
  m_.WaitMilliseconds(ms);
}

}  // namespace con
