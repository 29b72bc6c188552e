// SPDX-License-Identifier: GPL-2.0-or-later
// The walking figure: its two frames are plotted as stored and mirrored,
// captured as four pictures, and every step of the walk puts one of them.
#include "tika/figure.h"

#include "tika/figure_tables.h"

namespace tika {

namespace {

// Top edge of the walking figure.
constexpr int16_t kWalkY = 38;
// The walk turns when X leaves kWalkLeft..kWalkRight.
constexpr int kWalkLeft = 24;
constexpr int kWalkRight = 106;

struct Capture {
  int16_t x1, y1, x2, y2;
};
// Capture rectangles of WalkRightA, WalkRightB, WalkLeftB and WalkLeftA.
constexpr Capture kCaptures[4] = {
    {70, 45, 102, 68}, {108, 45, 140, 68}, {160, 45, 192, 68}, {200, 45, 232, 68}};

pc::FarPtr CapturePicture(Tika& t, const Capture& c) {
  const uint16_t size = t.graph.ImageSize(c.x1, c.y1, c.x2, c.y2);
  const pc::FarPtr block = t.machine.heap.Allocate(size);
  t.graph.GetImage(c.x1, c.y1, c.x2, c.y2, block);
  return block;
}

}  // namespace

void PreparePictures(Tika& t) {
  gfx::GraphicsKit& g = t.graph;
  for (const FigurePixel& p : FigureA) {
    g.PutPixel(int16_t(p.x + 72), int16_t(p.y + 41), p.colour);
    g.PutPixel(int16_t(230 - p.x), int16_t(p.y + 41), p.colour);
  }
  for (const FigurePixel& p : FigureB) {
    g.PutPixel(int16_t(p.x + 110), int16_t(p.y + 41), p.colour);
    g.PutPixel(int16_t(190 - p.x), int16_t(p.y + 41), p.colour);
  }
  CalendarState& s = t.state;
  s.WalkRightA = CapturePicture(t, kCaptures[0]);
  s.WalkRightB = CapturePicture(t, kCaptures[1]);
  s.WalkLeftB = CapturePicture(t, kCaptures[2]);
  s.WalkLeftA = CapturePicture(t, kCaptures[3]);
}

void DrawCornerDecoration(Tika& t) {
  gfx::GraphicsKit& g = t.graph;
  for (const FigurePixel& p : FigureB) {
    g.PutPixel(int16_t(640 - p.x), int16_t(p.y + 436), p.colour);
  }
  g.PutImage(int16_t(kWalkLeft), kWalkY, t.state.WalkRightA, 0);
  g.SetColor(1);
  g.OutTextXY(622, 470, "qx");
}

void DrawFigureStep(Tika& t) {
  const CalendarState& s = t.state;
  const bool even = s.Figure.X % 2 == 0;
  pc::FarPtr picture;
  if (s.Figure.Direction > 0) {
    picture = even ? s.WalkRightA : s.WalkRightB;
  } else {
    picture = even ? s.WalkLeftB : s.WalkLeftA;
  }
  t.graph.PutImage(int16_t(s.Figure.X), kWalkY, picture, 0);
}

void AdvanceFigure(FigureState& f) {
  f.X = uint16_t(f.X + f.Direction);
  if (f.X > kWalkRight || f.X < kWalkLeft) f.Direction = int16_t(-f.Direction);
}

}  // namespace tika
