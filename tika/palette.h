// SPDX-License-Identifier: GPL-2.0-or-later
// Palette control through the VGA DAC ports and the video BIOS.
#pragma once

#include <array>
#include <cstdint>

#include "tika/state.h"

namespace tika {

// clang-format off
inline constexpr std::array<pc::Rgb6, 16> BaseColours = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {24, 32, 33}, {38, 43, 37}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// clang-format on

void ReadDacEntry(pc::Machine& m, uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void SavePalette(Tika& t);
void SetBrightness(Tika& t, uint8_t level);
void FadeOut(Tika& t);
void FadeIn(Tika& t);
void SetupPalette16(Tika& t);

}  // namespace tika
