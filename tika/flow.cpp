// SPDX-License-Identifier: GPL-2.0-or-later
// The calendar program's sequence: greeting, year check, graphics start-up,
// the calendar drawn while black, the main loop, the info box.
#include "tika/flow.h"

#include "platform/pc/interrupts.h"
#include "platform/pc/registers.h"
#include "tika/arithmetic.h"
#include "tika/figure.h"
#include "tika/header.h"
#include "tika/info_box.h"
#include "tika/palette.h"
#include "tika/panels.h"

namespace tika {

namespace {

// Handed to InitGraph but never consulted: every driver is registered in memory.
constexpr std::string_view kDriverPath = "C:\\TIKA";

constexpr uint8_t kBiosModeMonochrome = 7;
constexpr uint8_t kBiosModeCgaHigh = 6;
constexpr uint16_t kBackground = 6;

TodayRecord ReadSystemDate(pc::Machine& m) {
  pc::Registers r;
  r.ax = 0x2A00;
  pc::Int21(m, r);
  return {r.cx, r.dh(), r.dl(), r.al()};
}

void Greet(Tika& t) {
  t.console.WriteLine();
  t.console.WriteText("This program does not require Microsoft Windows !!!");
  t.console.WriteLine();
  t.console.WriteLine();
}

[[noreturn]] void RejectYear(Tika& t) {
  t.console.WriteLine();
  t.console.WriteText("Jahr liegt nicht zwischen 1901 und 2099 !!!!");
  t.console.WriteLine();
  t.console.WriteLine();
  SetBrightness(t, 63);
  pc::Exit(0);
}

void DrawBackground(Tika& t) {
  t.graph.SetFillStyle(gfx::kSolidFill, kBackground);
  t.graph.Bar(0, 0, 639, 479);
}

// The working copies of the figure are erased with the background fill that
// is still in force.
void ErasePictureArea(Tika& t) {
  t.graph.Bar(70, 40, 240, 70);
}

// Dark grey top and left edges, white bottom and right edges.
void DrawScreenFrame(Tika& t) {
  t.graph.SetColor(8);
  t.graph.Line(0, 0, 639, 0);
  t.graph.Line(0, 0, 0, 479);
  t.graph.SetColor(15);
  t.graph.Line(0, 479, 639, 479);
  t.graph.Line(639, 479, 639, 0);
  t.graph.SetColor(0);
}

// One pass about every 300 ms until a key is waiting; the key is left in the buffer.
void RunMainLoop(Tika& t) {
  while (!t.console.KeyWaiting()) {
    UpdateClock(t);
    DrawFigureStep(t);
    t.console.WaitMilliseconds(300);
    AdvanceFigure(t.state.Figure);
  }
}

}  // namespace

std::array<DriverImage, 5> LinkedDrivers() {
  return {gfx::kAttDriver, gfx::kCgaDriver, gfx::kEgaVgaDriver, gfx::kHercDriver,
          gfx::kPc3270Driver};
}

void StartGraphics(Tika& t, int driver, int mode) {
  const std::array<DriverImage, 5> drivers = LinkedDrivers();
  StartGraphics(t, driver, mode, drivers);
}

void StartGraphics(Tika& t, int driver, int mode, std::span<const DriverImage> drivers) {
  for (const DriverImage& image : drivers) {
    if (t.graph.RegisterDriver(image) < 0) {
      SetBrightness(t, 63);
      t.console.WriteText("Kein Graphiktreiber vorhanden");
      t.console.WriteLine();
      pc::Exit(0);
    }
  }
  t.graph.InitGraph(driver, mode, kDriverPath);
  if (t.graph.GraphResult() != gfx::grOk) {
    SetBrightness(t, 63);
    pc::Exit(1);
  }
  if (t.machine.memory.Bda8(pc::bda::kVideoMode) == kBiosModeMonochrome) {
    t.machine.memory.SetBda8(pc::bda::kVideoMode, kBiosModeCgaHigh);
  }
}

void RunTika(pc::Machine& machine, std::span<const DriverImage> drivers) {
  con::TextConsole console(machine);
  gfx::GraphicsKit graph(machine);
  Tika t{machine, console, graph, {}};

  Greet(t);
  t.console.WaitMilliseconds(500);
  SavePalette(t);
  FadeOut(t);

  t.state.Today = ReadSystemDate(machine);
  DetermineYear(t.state, pc::SplitCommandTail(machine.config.command_tail));
  if (!YearIsShowable(t.state.SelectedYear)) RejectYear(t);
  t.state.WeekdayCursor = JanuaryFirstWeekday(t.state.SelectedYear);

  StartGraphics(t, gfx::kDetect, 0, drivers);
  t.console.SetDirectVideo(false);
  SetupPalette16(t);
  SetBrightness(t, 0);

  // Everything is drawn while every colour shows black.
  DrawBackground(t);
  PreparePictures(t);
  ErasePictureArea(t);
  DrawScreenFrame(t);
  DrawHeader(t);
  DrawYearGrid(t);
  DrawCornerDecoration(t);
  FadeIn(t);

  RunMainLoop(t);
  LeaveWithInfoBox(t);
}

void TikaMain(pc::Machine& machine) {
  const std::array<DriverImage, 5> drivers = LinkedDrivers();
  RunTika(machine, drivers);
}

}  // namespace tika
