// The graphics kit: display drivers held in memory, mode 12h on a VGA, and the
// drawing operations the calendar uses. Operations keep the kit's own names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc/machine.h"

namespace gfx {

// Result codes (GraphResult).
inline constexpr int grOk = 0;
inline constexpr int grNoInitGraph = -1;
inline constexpr int grNotDetected = -2;
inline constexpr int grFileNotFound = -3;   // driver neither registered nor loadable
inline constexpr int grInvalidDriver = -4;  // RegisterDriver: not a driver image
inline constexpr int grNoLoadMem = -5;
inline constexpr int grError = -11;         // RegisterDriver while graphics is open

// Driver numbers (InitGraph's driver argument; 0 detects).
inline constexpr int kDetect = 0;
inline constexpr int kCga = 1;
inline constexpr int kEgaVga = 9;
inline constexpr int kVgaHi = 2;  // mode number for 640x480x16 of the EGA/VGA driver

// The display drivers linked into a program: images in memory that
// RegisterDriver accepts. Anything else is rejected.
extern const std::span<const uint8_t> kAttDriver;
extern const std::span<const uint8_t> kCgaDriver;
extern const std::span<const uint8_t> kEgaVgaDriver;
extern const std::span<const uint8_t> kHercDriver;
extern const std::span<const uint8_t> kPc3270Driver;

class GraphicsKit {
 public:
  explicit GraphicsKit(pc::Machine& machine) : m_(machine) {}

  // Returns the driver's number (>= 0), or a negative result code.
  int RegisterDriver(std::span<const uint8_t> image);
  // driver 0 detects the adapter; on a VGA it opens mode 12h (640x480, 16
  // colours), clears it and sets the defaults. On failure the text screen stays
  // and GraphResult is not 0. The path is only consulted for unregistered drivers.
  void InitGraph(int& driver, int& mode, std::string_view path);
  // Last failure code; reading resets it to grOk.
  int GraphResult();
  // Back to the video mode found by InitGraph; frees the kit's memory.
  void CloseGraph();

  void SetColor(uint16_t colour);
  uint16_t GetColor() const { return colour_; }
  void SetFillStyle(uint16_t pattern, uint16_t colour);
  void PutPixel(int16_t x, int16_t y, uint16_t colour);
  uint8_t GetPixel(int16_t x, int16_t y) const;
  void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void OutTextXY(int16_t x, int16_t y, std::string_view text);

  // Bytes of the block that GetImage fills for the rectangle; 0 when it would
  // not fit in one 64 KiB segment.
  uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const;
  // The block lives in PC memory (for the calendar, on the heap).
  void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, pc::FarPtr block);
  // op 0 copies; 1 xor, 2 or, 3 and, 4 not are accepted as well.
  void PutImage(int16_t x, int16_t y, pc::FarPtr block, uint16_t op);

  bool open() const { return open_; }

 private:
  pc::Machine& m_;
  // ... registered drivers, open state, saved mode, colour, fill, result.
  uint16_t colour_ = 15;
  bool open_ = false;
};

}  // namespace gfx
