// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics kit: display drivers held in memory, mode 12h on a VGA, and the
// drawing operations the calendar uses. Operations keep the kit's own names.
#pragma once

#include <array>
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
inline constexpr int grInvalidMode = -10;  // InitGraph: a mode the driver does not offer
inline constexpr int grError = -11;        // RegisterDriver while graphics is open

// Driver numbers (InitGraph's driver argument; 0 detects).
inline constexpr int kDetect = 0;
inline constexpr int kCga = 1;
inline constexpr int kHercMono = 7;
inline constexpr int kAtt400 = 8;
inline constexpr int kEgaVga = 9;
inline constexpr int kPc3270 = 10;
inline constexpr int kMaxDriverNumber = 10;
inline constexpr int kVgaHi = 2;  // mode number for 640x480x16 of the EGA/VGA driver

// Screen of the EGA/VGA driver in VgaHi.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// Fill patterns (SetFillStyle). The kit offers the two the programs use.
inline constexpr uint16_t kEmptyFill = 0;  // background colour 0
inline constexpr uint16_t kSolidFill = 1;  // the fill colour

// PutImage operations.
inline constexpr uint16_t kCopyPut = 0;
inline constexpr uint16_t kXorPut = 1;
inline constexpr uint16_t kOrPut = 2;
inline constexpr uint16_t kAndPut = 3;
inline constexpr uint16_t kNotPut = 4;

// The display drivers linked into a program: images in memory that
// RegisterDriver accepts. Anything else is rejected.
extern const std::span<const uint8_t> kAttDriver;
extern const std::span<const uint8_t> kCgaDriver;
extern const std::span<const uint8_t> kEgaVgaDriver;
extern const std::span<const uint8_t> kHercDriver;
extern const std::span<const uint8_t> kPc3270Driver;

// The clipping window; drawing coordinates are relative to its top left.
struct ViewPort {
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = kScreenWidth - 1;
  int16_t y2 = kScreenHeight - 1;
  bool clip = true;
};

// How OutTextXY lays out text. Only the defaults exist: the 8x8 font read
// from the video ROM, horizontal, size 1, justified left and top.
struct TextSettings {
  uint16_t font = 0;       // 0: the 8x8 bitmap font
  uint16_t direction = 0;  // 0: horizontal
  uint16_t char_size = 1;
  uint16_t horiz = 0;  // 0: left
  uint16_t vert = 2;   // 2: top
};

class GraphicsKit {
 public:
  explicit GraphicsKit(pc::Machine& machine) : m_(machine) {}

  // Returns the driver's number (>= 0), or a negative result code.
  int RegisterDriver(std::span<const uint8_t> image);
  // driver 0 detects the adapter; on a VGA it opens mode 12h (640x480, 16
  // colours), clears it and sets the defaults. On failure the text screen stays
  // and GraphResult is not 0. The path is only consulted for unregistered drivers.
  // On success driver and mode hold the ones chosen, on failure driver holds
  // the result code.
  void InitGraph(int& driver, int& mode, std::string_view path);
  // Last failure code; reading resets it to grOk.
  int GraphResult();
  // Back to the video mode found by InitGraph; frees the kit's memory.
  void CloseGraph();

  void SetColor(uint16_t colour);
  uint16_t GetColor() const { return colour_; }
  // Patterns other than kEmptyFill and kSolidFill give grError and change nothing.
  void SetFillStyle(uint16_t pattern, uint16_t colour);
  uint16_t FillPattern() const { return fill_pattern_; }
  uint16_t FillColor() const { return fill_colour_; }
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
  bool registered(int driver) const {
    return driver >= 0 && driver <= kMaxDriverNumber && registered_[driver];
  }
  const ViewPort& GetViewSettings() const { return viewport_; }
  const TextSettings& GetTextSettings() const { return text_; }

 private:
  void SetDefaults();
  // Drawing needs an open kit; otherwise the result becomes grNoInitGraph.
  bool Drawable();
  // One pixel in viewport coordinates, clipped; no Touch.
  void Plot(int x, int y, uint8_t colour);
  bool Visible(int x, int y) const;
  // The visible part of row y from x0 to x1 (viewport coordinates), as
  // [x0, x1] narrowed; false when none of it is visible.
  bool VisibleSpan(int y, int& x0, int& x1) const;

  pc::Machine& m_;
  std::array<bool, kMaxDriverNumber + 1> registered_{};
  bool open_ = false;
  uint8_t saved_mode_ = 3;
  int result_ = grOk;
  uint16_t colour_ = 15;
  uint16_t fill_pattern_ = kSolidFill;
  uint16_t fill_colour_ = 15;
  ViewPort viewport_{};
  TextSettings text_{};
};

}  // namespace gfx
