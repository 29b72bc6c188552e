// SPDX-License-Identifier: GPL-2.0-or-later
// Opening and closing the graphics kit: driver registration, adapter
// detection, the mode set and the defaults, and the result code.
#include "platform/graphics/drivers.h"
#include "platform/graphics/graphics_kit.h"
#include "platform/pc/interrupts.h"

namespace gfx {

int GraphicsKit::RegisterDriver(std::span<const uint8_t> image) {
  if (open_) {
    result_ = grError;
    return grError;
  }
  const auto info = ReadDriverImage(image);
  if (!info) {
    result_ = grInvalidDriver;
    return grInvalidDriver;
  }
  registered_[info->number] = true;
  return info->number;
}

void GraphicsKit::InitGraph(int& driver, int& mode, std::string_view path) {
  // Every driver the kit can use is registered from memory; the path would
  // name a folder of driver files, and this kit loads none.
  (void)path;
  int chosen = driver;
  int chosen_mode = mode;
  int failure = grOk;
  if (driver == kDetect) {
    if (m_.has_vga()) {
      chosen = kEgaVga;
      chosen_mode = kVgaHi;
    } else {
      failure = grNotDetected;
    }
  } else if (driver < 0 || driver > kMaxDriverNumber) {
    failure = grInvalidDriver;
  } else if (driver != kEgaVga || !m_.has_vga()) {
    // The machine's only adapter is a VGA, and the kit draws on its planar
    // 640x480 screen only.
    failure = grNotDetected;
  } else if (mode != kVgaHi) {
    failure = grInvalidMode;
  }
  if (failure == grOk && !registered_[chosen]) failure = grFileNotFound;
  if (failure != grOk) {
    result_ = failure;
    driver = failure;
    return;
  }

  if (!open_) saved_mode_ = m_.memory.Bda8(pc::bda::kVideoMode);
  pc::Registers r;
  r.ax = 0x0012;  // mode set 12h: 640x480, 16 colours, screen cleared
  pc::Int10(m_, r);
  open_ = true;
  SetDefaults();
  result_ = grOk;
  driver = chosen;
  mode = chosen_mode;
}

void GraphicsKit::SetDefaults() {
  colour_ = 15;
  fill_pattern_ = kSolidFill;
  fill_colour_ = 15;
  viewport_ = ViewPort{};
  text_ = TextSettings{};
}

int GraphicsKit::GraphResult() {
  const int r = result_;
  result_ = grOk;
  return r;
}

void GraphicsKit::CloseGraph() {
  if (!open_) {
    result_ = grNoInitGraph;
    return;
  }
  pc::Registers r;
  r.ax = saved_mode_;
  pc::Int10(m_, r);
  open_ = false;
}

void GraphicsKit::SetColor(uint16_t colour) {
  colour_ = colour;
}

void GraphicsKit::SetFillStyle(uint16_t pattern, uint16_t colour) {
  if (pattern != kEmptyFill && pattern != kSolidFill) {
    result_ = grError;
    return;
  }
  fill_pattern_ = pattern;
  fill_colour_ = colour;
}

}  // namespace gfx
