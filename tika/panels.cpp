// SPDX-License-Identifier: GPL-2.0-or-later
// The twelve month panels: a sunken light panel per month with its name, the
// weekday header and up to six week rows cut from one month text.
#include "tika/panels.h"

#include <string_view>

#include "tika/arithmetic.h"

namespace tika {

namespace {

constexpr uint16_t kFaceColour = 7;
constexpr uint16_t kDarkEdgeColour = 0;
constexpr uint16_t kLightEdgeColour = 15;
constexpr uint16_t kTextColour = 0;
constexpr uint16_t kSundayColour = 5;
constexpr uint16_t kTodayColour = 4;

constexpr std::string_view kWeekdayHeader = " SO MO DI MI DO FR SA";
constexpr size_t kRowLength = 21;  // seven cells of three characters
constexpr int kWeekRows = 6;

}  // namespace

std::string BuildMonthText(uint8_t first, uint8_t length, uint8_t& next) {
  std::string text;
  for (uint8_t i = 0; i < first; ++i) text += "   ";
  uint8_t w = first;
  for (uint8_t d = 1; d <= length; ++d) {
    text += ' ';
    text += TwoDigits(d);
    ++w;
    if (w > 6) w = 0;
  }
  text.append(60, ' ');
  next = w;
  return text;
}

void DrawYearGrid(Tika& t) {
  CalendarState& s = t.state;
  uint8_t m = 1;
  s.PanelY = 70;
  for (int row = 0; row < 4; ++row) {
    s.PanelX = 30;
    for (int column = 0; column < 3; ++column) {
      DrawMonthFrame(t, s.PanelX, s.PanelY);
      DrawMonthPanel(t, m);
      s.PanelX += 200;
      ++m;
    }
    s.PanelY += 104;
  }
}

void DrawSunkenPanel(gfx::GraphicsKit& g, int16_t left, int16_t top, int16_t right,
                     int16_t bottom) {
  g.SetFillStyle(1, kFaceColour);
  g.Bar(left, top, right, bottom);
  g.SetColor(kDarkEdgeColour);
  g.Line(left, top, left, bottom);
  g.Line(left, top, right, top);
  g.SetColor(kLightEdgeColour);
  g.Line(right, top, right, bottom);
  g.Line(left, bottom, right, bottom);
}

void DrawMonthFrame(Tika& t, uint16_t x, uint16_t y) {
  DrawSunkenPanel(t.graph, int16_t(x), int16_t(y - 8), int16_t(x + 176), int16_t(y + 88));
}

void DrawMonthPanel(Tika& t, uint8_t m) {
  CalendarState& s = t.state;
  gfx::GraphicsKit& g = t.graph;
  const int16_t x = int16_t(s.PanelX);
  const int16_t y = int16_t(s.PanelY);

  uint8_t next = 0;
  const std::string text = BuildMonthText(s.WeekdayCursor, s.MonthLength[m], next);
  const std::string_view view = text;

  g.SetColor(kTextColour);
  g.OutTextXY(int16_t(x + 10), y, Centre(MonthNames[m], 20));
  g.OutTextXY(x, int16_t(y + 14), kWeekdayHeader);

  const bool today_shown = s.Today.Year == s.SelectedYear && s.Today.Month == m;
  // Appended rather than " " + ...: g++ 12 -O2 warns (-Wrestrict) about the
  // insert at the front that operator+ does.
  std::string today_cell = " ";
  today_cell += TwoDigits(uint8_t(s.Today.Day));

  for (int r = 1; r <= kWeekRows; ++r) {
    const int16_t row_y = int16_t(y + 16 + 10 * r);
    const size_t start = kRowLength * size_t(r - 1);  // 0-based offset of the row
    // Sunday's cell, then Monday's digits up to the next row's first blank:
    // the blank that opens Monday's cell is skipped.
    g.SetColor(kSundayColour);
    g.OutTextXY(x, row_y, view.substr(start, 3));
    g.SetColor(kTextColour);
    g.OutTextXY(int16_t(x + 32), row_y, view.substr(start + 4, 18));

    if (today_shown) {
      const size_t found = view.substr(start, kRowLength).find(today_cell);
      if (found != std::string_view::npos) {
        const int p = int(found) + 1;
        g.SetColor(kTodayColour);
        g.Rectangle(int16_t(x + 8 * p - 4), int16_t(row_y - 2), int16_t(x + 8 * p + 18),
                    int16_t(row_y + 8));
        g.Rectangle(int16_t(x + 8 * p - 5), int16_t(row_y - 3), int16_t(x + 8 * p + 19),
                    int16_t(row_y + 9));
        g.SetColor(kTextColour);
      }
    }
  }
  s.WeekdayCursor = next;
}

}  // namespace tika
