#include "platform/pc/vga.h"

namespace pc {

bool Vga::RetraceAt(Nanos t) const {
  const Nanos since = t > epoch_ ? t - epoch_ : 0;
  return since % timing_.frame < timing_.retrace;
}

Nanos Vga::NextRetraceEdge(Nanos t, bool set) const {
  const Nanos since = t > epoch_ ? t - epoch_ : 0;
  const Nanos phase = since % timing_.frame;
  const bool active = phase < timing_.retrace;
  if (active == set) return t;
  const Nanos frame_start = (t > epoch_ ? t : epoch_) - phase;
  return set ? frame_start + timing_.frame : frame_start + timing_.retrace;
}

uint8_t Vga::In(uint16_t port) {
  switch (port) {
    case port::kDacData: {
      const Rgb6& e = dac_[dac_read_index_];
      const uint8_t v = dac_read_step_ == 0 ? e.red : dac_read_step_ == 1 ? e.green : e.blue;
      if (++dac_read_step_ == 3) {
        dac_read_step_ = 0;
        ++dac_read_index_;
      }
      return v;
    }
    case port::kDacReadIndex:
      return 0x03;  // DAC state: read mode
    case port::kDacWriteIndex:
      return dac_write_index_;
    case port::kInputStatus1:
      // Bit 3 vertical retrace; bit 0 (display disabled) is set during it too.
      return RetraceAt(clock_.Now()) ? 0x09 : 0x00;
    default:
      return 0xFF;
  }
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case port::kDacReadIndex:
      dac_read_index_ = value;
      dac_read_step_ = 0;
      break;
    case port::kDacWriteIndex:
      dac_write_index_ = value;
      dac_write_step_ = 0;
      break;
    case port::kDacData: {
      const uint8_t v = value & 0x3F;
      if (dac_write_step_ == 0) dac_write_latch_.red = v;
      if (dac_write_step_ == 1) dac_write_latch_.green = v;
      if (dac_write_step_ == 2) dac_write_latch_.blue = v;
      if (++dac_write_step_ == 3) {
        dac_write_step_ = 0;
        dac_[dac_write_index_++] = dac_write_latch_;
        Touch();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace pc
