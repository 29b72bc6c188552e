#include "platform/pc/memory.h"

#include "platform/pc/vga.h"

namespace pc {

uint8_t Memory::ReadVideo(uint32_t a) const {
  return video_->Maps(a) ? video_->CpuRead(a) : bytes_[a];
}

bool Memory::WriteVideo(uint32_t a, uint8_t v) {
  if (!video_->Maps(a)) return false;
  video_->CpuWrite(a, v);
  return true;
}

}  // namespace pc
