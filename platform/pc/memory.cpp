// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/memory.h"

namespace pc {

void Memory::MoveWords(FarPtr dst, FarPtr src, uint16_t count) {
  const uint32_t bytes = uint32_t(count) * 2;
  const uint32_t d = dst.Linear(), s = src.Linear();
  // Within the adapter's linear window and without wrapping, the move is
  // one block copy; an ascending copy equals memmove unless the target
  // starts inside the source after it.
  const bool no_wrap = dst.offset + bytes <= 0x10000 && src.offset + bytes <= 0x10000;
  const bool forward_safe = d <= s || d >= s + bytes;
  if (video_ && no_wrap && forward_safe && video_->MapsLinear(d, bytes) &&
      video_->MapsLinear(s, bytes)) {
    video_->CpuMove(d, s, bytes);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    Write16({dst.segment, uint16_t(dst.offset + 2 * i)},
            Read16({src.segment, uint16_t(src.offset + 2 * i)}));
  }
}

}  // namespace pc
