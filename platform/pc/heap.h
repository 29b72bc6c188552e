// SPDX-License-Identifier: GPL-2.0-or-later
// The program's heap in conventional memory. An allocation that does not fit
// ends the program with exit code 203, as the DOS runtime does.
#pragma once

#include <cstdint>

#include "platform/pc/memory.h"

namespace pc {

// What a DOS program has of 640 KiB once DOS and the program are loaded.
inline constexpr uint32_t kDefaultHeapBytes = 0xA0000 - (uint32_t{kHeapSegment} << 4);

class Heap {
 public:
  explicit Heap(uint32_t capacity = kDefaultHeapBytes)
      : capacity_(capacity < kDefaultHeapBytes ? capacity : kDefaultHeapBytes) {}
  // A block of `size` bytes (rounded up to whole paragraphs), never released.
  // Throws ProgramExit{203} when the capacity is exhausted.
  FarPtr Allocate(uint32_t size);
  uint32_t used() const { return used_; }
  uint32_t capacity() const { return capacity_; }

 private:
  uint32_t capacity_;
  uint32_t used_ = 0;
};

}  // namespace pc
