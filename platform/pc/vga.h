// The VGA adapter: video mode, DAC, attribute controller palette, the planar
// 640x480 screen of mode 12h and input status 1 with its retrace bit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/clock.h"

namespace pc {

struct Rgb6 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// A 6-bit DAC value as the 8-bit intensity a monitor shows.
constexpr uint8_t Expand6(uint8_t v) {
  return uint8_t((v << 2) | (v >> 4));
}

namespace port {
inline constexpr uint16_t kDacReadIndex = 0x3C7;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kInputStatus1 = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;
}  // namespace port

// Display timing of one video mode.
struct Timing {
  Nanos frame;    // one refresh period
  Nanos retrace;  // how long the vertical retrace bit stays set at the start of a frame
};
// 25.175 MHz dot clock, 800 x 525 (mode 12h): 59.94 Hz.
inline constexpr Timing kTiming525{16'683'217, 63'555};
// 28.322 MHz, 900 x 449 (text modes) and 25.175 MHz, 800 x 449 (mode 13h): 70.09 Hz.
inline constexpr Timing kTiming449{14'268'123, 63'555};

enum class DisplayKind : uint8_t { kText, kPlanar16, kLinear256 };

struct DisplayMode {
  uint8_t number = 3;  // BIOS mode number
  DisplayKind kind = DisplayKind::kText;
  uint16_t columns = 80;           // text columns (graphics: 640 / 8, 320 / 8)
  uint16_t rows = 25;              // text rows
  uint16_t char_height = 16;       // scan lines per text row (8 when the 8x8 font is loaded)
  uint16_t text_segment = 0xB800;  // B000h in mode 7
  uint16_t width = 720;            // pixels shown (text: columns x 9 or x 8 dots)
  uint16_t height = 400;
};

class Vga {
 public:
  static constexpr int kPlanarWidth = 640;
  static constexpr int kPlanarHeight = 480;

  explicit Vga(const Clock& clock) : clock_(clock) {}

  // Port access: DAC (3C7h, 3C8h, 3C9h, with auto-increment after three
  // transfers) and input status 1 (3DAh). Other ports read FFh and ignore writes.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // Retrace phase: frames start at the last mode set plus whole periods; the
  // retrace bit is set during the first `retrace` nanoseconds of each frame.
  bool RetraceAt(Nanos t) const;
  // The first time >= t at which the retrace bit changes to `set`, or t itself
  // when the bit already has that value.
  Nanos NextRetraceEdge(Nanos t, bool set) const;
  Timing timing() const { return timing_; }
  // Called by the mode set: new timing, frame phase restarts now.
  void StartTiming(Timing timing, Nanos now) {
    timing_ = timing;
    epoch_ = now;
  }

  std::array<Rgb6, 256>& dac() { return dac_; }
  const std::array<Rgb6, 256>& dac() const { return dac_; }
  std::array<uint8_t, 16>& palette() { return palette_; }
  const std::array<uint8_t, 16>& palette() const { return palette_; }
  uint8_t overscan() const { return overscan_; }
  void set_overscan(uint8_t v) { overscan_ = v; }

  // Mode 12h screen, one 4-bit colour per pixel.
  uint8_t Pixel(int x, int y) const { return planar_[y * kPlanarWidth + x]; }
  void SetPixel(int x, int y, uint8_t c) { planar_[y * kPlanarWidth + x] = c & 0x0F; }
  std::vector<uint8_t>& planar() { return planar_; }
  const std::vector<uint8_t>& planar() const { return planar_; }

  // What the adapter is displaying, as the last mode set programmed it.
  const DisplayMode& display() const { return display_; }
  void set_display(const DisplayMode& d) {
    display_ = d;
    Touch();
  }

  // Counts every change of what the screen shows (DAC, palette, pixels written
  // through this class, mode). The host presents a frame only when it moved;
  // writers of video memory bump it through Touch().
  uint64_t generation() const { return generation_; }
  void Touch() { ++generation_; }

 private:
  const Clock& clock_;
  Timing timing_ = kTiming449;
  Nanos epoch_ = 0;
  std::array<Rgb6, 256> dac_{};
  std::array<uint8_t, 16> palette_{};
  uint8_t overscan_ = 0;
  uint8_t dac_read_index_ = 0;
  uint8_t dac_write_index_ = 0;
  uint8_t dac_read_step_ = 0;  // 0..2: red, green, blue
  uint8_t dac_write_step_ = 0;
  Rgb6 dac_write_latch_{};
  std::vector<uint8_t> planar_ = std::vector<uint8_t>(kPlanarWidth * kPlanarHeight, 0);
  DisplayMode display_{};
  uint64_t generation_ = 0;
};

}  // namespace pc
