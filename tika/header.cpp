// SPDX-License-Identifier: GPL-2.0-or-later
// The header panel (selected year above today's date written out) and the
// clock panel in the top right corner, redrawn when the minute changes.
#include "tika/header.h"

#include "platform/pc/interrupts.h"
#include "platform/pc/registers.h"
#include "tika/arithmetic.h"
#include "tika/panels.h"

namespace tika {

namespace {

constexpr uint16_t kFaceColour = 7;

// The value right-aligned in two places with a leading blank.
std::string TwoPlaces(uint8_t n) {
  std::string text = std::to_string(n);
  if (text.size() == 1) text.insert(text.begin(), ' ');
  return text;
}

}  // namespace

std::string DateLine(const TodayRecord& today) {
  std::string line(DayNames[today.DayOfWeek]);
  line += ", der ";
  line += TwoDigits(uint8_t(today.Day));
  line += ". ";
  line += MonthNames[today.Month];
  line += ' ';
  line += std::to_string(today.Year);
  return line;
}

std::string ClockText(uint8_t hour, uint8_t minute) {
  std::string minute_text = TwoPlaces(minute);
  if (minute_text[0] == ' ') minute_text[0] = '0';
  return TwoPlaces(hour) + ":" + minute_text;
}

void DrawHeader(Tika& t) {
  gfx::GraphicsKit& g = t.graph;
  DrawSunkenPanel(g, 140, 6, 490, 46);

  g.SetColor(0);
  g.OutTextXY(300, 14, std::to_string(t.state.SelectedYear));
  g.SetColor(8);
  g.Line(300, 22, 330, 22);

  g.SetColor(0);
  g.OutTextXY(150, 34, Centre(DateLine(t.state.Today), 40));
}

void UpdateClock(Tika& t) {
  pc::Registers r;
  r.set_ah(0x2C);
  pc::Int21(t.machine, r);
  const uint8_t hour = r.ch();
  const uint8_t minute = r.cl();
  const std::string text = ClockText(hour, minute);
  if (t.state.LastMinuteShown == minute) return;

  gfx::GraphicsKit& g = t.graph;
  g.SetFillStyle(1, kFaceColour);
  g.Bar(584, 6, 634, 30);
  g.SetColor(15);
  g.Line(584, 30, 634, 30);
  g.Line(634, 6, 634, 30);
  // Unlike the other panels, the clock's top and left edges are dark grey.
  g.SetColor(8);
  g.Line(584, 6, 584, 30);
  g.Line(584, 6, 634, 6);
  g.SetColor(0);
  g.OutTextXY(589, 16, text);
  t.state.LastMinuteShown = minute;
}

}  // namespace tika
