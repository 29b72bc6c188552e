// SPDX-License-Identifier: GPL-2.0-or-later
// A whole virtual PC on the virtual clock with a headless host, for running
// programs in-process and inspecting memory, DAC and exit code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/headless.h"
#include "platform/pc/machine.h"

namespace testing_support {

inline constexpr pc::Nanos Ms(uint64_t ms) {
  return ms * pc::kNanosPerMilli;
}

// A machine that starts in video mode `mode` (259: 80x50).
inline pc::MachineConfig StartingIn(uint16_t mode) {
  pc::MachineConfig c;
  c.startup_mode = mode;
  return c;
}

struct VirtualPc {
  pc::VirtualClock clock;
  host::HeadlessHost host;
  pc::Machine machine;

  explicit VirtualPc(const pc::MachineConfig& config = {});
  VirtualPc(const VirtualPc&) = delete;

  // Runs the program to its end (the time limit, default 10 virtual minutes,
  // gives 124) and returns its exit code.
  int Run(void (*entry)(pc::Machine&));

  // Text screen (page 0 of the current text segment), 1-based row and column.
  uint8_t Char(int row, int col) const;
  uint8_t Attr(int row, int col) const;
  std::string RowText(int row) const;  // the row's characters, trailing blanks kept
  int Columns() const;
  int Rows() const;
  int CursorRow() const;  // 1-based
  int CursorCol() const;  // 1-based
  // Mode 12h pixel.
  uint8_t Pixel(int x, int y) const { return machine.vga.Pixel(x, y); }
  // Mode 13h frame buffer byte.
  uint8_t Pixel13(int x, int y) const;
};

}  // namespace testing_support
