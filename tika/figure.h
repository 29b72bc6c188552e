// SPDX-License-Identifier: GPL-2.0-or-later
// The walking figure, its pixel tables and the corner decoration.
#pragma once

#include <cstdint>

#include "tika/state.h"

namespace tika {

struct FigurePixel {
  uint8_t x;
  uint8_t y;
  uint8_t colour;
};

void PreparePictures(Tika& t);
void DrawCornerDecoration(Tika& t);
void DrawFigureStep(Tika& t);
void AdvanceFigure(FigureState& f);

}  // namespace tika
