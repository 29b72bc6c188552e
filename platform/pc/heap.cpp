// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/heap.h"

#include "platform/pc/dos.h"

namespace pc {

// Hands out consecutive blocks by advancing one counter: 20 bytes round to 32, so the next segment
// is 2 higher.
FarPtr Heap::Allocate(uint32_t size) {
  const uint32_t rounded = (size + 15) & ~uint32_t{15};
  if (rounded > capacity_ - used_) Exit(kExitHeapExhausted);
  const FarPtr block{uint16_t(kHeapSegment + used_ / 16), 0};
  used_ += rounded;
  return block;
}

}  // namespace pc
