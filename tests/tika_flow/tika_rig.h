// SPDX-License-Identifier: GPL-2.0-or-later
// A calendar context on a virtual PC, for calling the program's operations
// one at a time, and the VGA's default colours worked out from their rule.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console/text_console.h"
#include "platform/graphics/graphics_kit.h"
#include "tests/support/virtual_pc.h"
#include "tika/state.h"

namespace tika_flow_test {

struct TikaRig {
  testing_support::VirtualPc pc;
  con::TextConsole console{pc.machine};
  gfx::GraphicsKit graph{pc.machine};
  tika::Tika t{pc.machine, console, graph, {}};

  TikaRig() = default;
  explicit TikaRig(const pc::MachineConfig& config) : pc(config) {}
};

// DAC entry i after a mode set of a text mode or of mode 12h: red 42*bit2 +
// 21*bit5, green 42*bit1 + 21*bit4, blue 42*bit0 + 21*bit3.
inline pc::Rgb6 DefaultColour(int i) {
  const auto bit = [i](int b) { return (i >> b) & 1; };
  return {uint8_t(42 * bit(2) + 21 * bit(5)), uint8_t(42 * bit(1) + 21 * bit(4)),
          uint8_t(42 * bit(0) + 21 * bit(3))};
}

inline std::array<pc::Rgb6, 64> DefaultDac() {
  std::array<pc::Rgb6, 64> dac;
  for (int i = 0; i < 64; ++i) dac[i] = DefaultColour(i);
  return dac;
}

inline std::array<pc::Rgb6, 64> FirstEntries(const pc::Machine& m) {
  std::array<pc::Rgb6, 64> dac;
  for (int i = 0; i < 64; ++i) dac[i] = m.vga.dac()[i];
  return dac;
}

}  // namespace tika_flow_test
