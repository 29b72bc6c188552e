// SPDX-License-Identifier: GPL-2.0-or-later
// What the window's CPU painter costs per presented frame, on frames of the
// real programs (taken from headless runs on the virtual clock): a palette
// step of tika's greeting (text mode) and of its calendar (mode 12h), a whole
// repaint of the calendar, and one step of umzug's marquee (only its band),
// at the window sizes the window benchmark measures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/output_stage.h"
#include "platform/window/painter.h"
#include "platform/window/window_layout.h"
#include "tests/support/virtual_pc.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

struct Shot {
  pc::Frame frame;
  pc::FrameChanges changes;  // since the shot before
};

// Frames of a headless run: one at each of `at` (ms), with what changed since
// the previous one.
std::vector<Shot> Shots(void (*entry)(pc::Machine&), const pc::MachineConfig& config,
                        std::vector<uint64_t> at) {
  VirtualPc v(config);
  v.host.SetTimeLimit(Ms(at.back() + 10));
  auto stage = std::make_shared<pc::OutputStage>();
  auto shots = std::make_shared<std::vector<Shot>>();
  for (uint64_t ms : at) {
    v.host.AddAction(Ms(ms), [stage, shots](pc::Machine& m) {
      Shot s;
      s.frame = stage->Scan(m, &s.changes);
      shots->push_back(std::move(s));
    });
  }
  v.Run(entry);
  return *shots;
}

const std::vector<Shot>& TikaShots() {
  // The greeting (text mode) and the calendar of 1996 (mode 12h).
  pc::MachineConfig config;
  config.command_tail = " 1996";
  static const std::vector<Shot> shots = Shots(tika::TikaMain, config, {500, 4000});
  return shots;
}

// What the output stage reports from frame `was` to `now` of the same size:
// the rows whose pixels differ with their columns, the DAC entries whose
// colour does.
pc::FrameChanges Difference(const pc::Frame& was, const pc::Frame& now) {
  pc::FrameChanges c;
  for (int i = 0; i < 256; ++i) {
    if (!(was.dac[size_t(i)] == now.dac[size_t(i)])) c.colours.Add(uint8_t(i));
  }
  for (int y = 0; y < now.height; ++y) {
    int x0 = now.width, x1 = 0;
    for (int x = 0; x < now.width; ++x) {
      if (was.Index(x, y) != now.Index(x, y)) x0 = std::min(x0, x), x1 = x + 1;
    }
    if (x0 < x1) c.rows.push_back({y, x0, x1});
  }
  return c;
}

const std::vector<Shot>& UmzugShots() {
  // 64 marquee frames one retrace apart, each with the band rows that changed
  // since the one before (the first since the last, which it follows), so
  // that no two steps in a row are alike.
  static const std::vector<Shot> shots = [] {
    std::vector<uint64_t> at;
    for (int i = 0; i < 64; ++i) at.push_back(2000 + uint64_t(i) * 1000 / 70);
    std::vector<Shot> s = Shots(umzug::UmzugMain, {}, at);
    s[0].changes = Difference(s.back().frame, s[0].frame);
    return s;
  }();
  return shots;
}

// Paints `shots` in turn, each with what changed since the one before; with
// `full`, the whole picture each time (a palette step).
void Paint(benchmark::State& state, const std::vector<Shot>& shots, int canvas_w, int canvas_h,
           bool full) {
  std::vector<uint32_t> pixels(size_t(canvas_w) * size_t(canvas_h));
  const host::Canvas canvas{pixels.data(), canvas_w, canvas_h, canvas_w};
  const host::PictureRect picture = host::PictureArea(canvas_w, canvas_h);
  const host::PixelFormat32 format;
  host::MonitorPainter painter;
  painter.Paint(shots.back().frame, {}, canvas, picture, format, true);
  size_t next = 0;
  for (auto _ : state) {
    const Shot& shot = shots[next];
    next = (next + 1) % shots.size();
    auto spans = painter.Paint(shot.frame, shot.changes, canvas, picture, format, full);
    benchmark::DoNotOptimize(spans);
    benchmark::ClobberMemory();
  }
  state.counters["picture_w"] = picture.w;
  state.counters["picture_h"] = picture.h;
}

// A frame and the same at a palette step of a fade (every DAC entry at half
// its brightness), each one's changes the DAC entries that differ from the
// other's and no rows of pixels, as the output stage reports a DAC change.
std::vector<Shot> PaletteSteps(const Shot& shot) {
  std::vector<Shot> steps(2, shot);
  for (pc::Rgb8& c : steps[1].frame.dac) {
    c = {uint8_t(c.red / 2), uint8_t(c.green / 2), uint8_t(c.blue / 2)};
  }
  steps[0].changes = Difference(steps[1].frame, steps[0].frame);
  steps[1].changes = Difference(steps[0].frame, steps[1].frame);
  return steps;
}

void BM_TikaGreetingPaletteStep(benchmark::State& state) {
  Paint(state, PaletteSteps(TikaShots()[0]), 1312, 992, false);
}
void BM_TikaCalendarPaletteStep(benchmark::State& state) {
  Paint(state, PaletteSteps(TikaShots()[1]), 1312, 992, false);
}
// A window exposed or resized: everything.
void BM_TikaCalendarWholeRepaint(benchmark::State& state) {
  Paint(state, {TikaShots()[1]}, 1312, 992, true);
}
void BM_UmzugMarqueeStep960x600(benchmark::State& state) {
  Paint(state, UmzugShots(), 960, 600, false);
}
void BM_UmzugMarqueeStep3840x2160(benchmark::State& state) {
  Paint(state, UmzugShots(), 3840, 2160, false);
}

// The figures, in the order of the table.
struct Figure {
  const char* name;
  const char* what;
  const char* canvas;
  void (*run)(benchmark::State&);
};
constexpr Figure kFigures[] = {
    {"BM_TikaGreetingPaletteStep", "tika greeting (text mode), a palette step", "1312x992",
     BM_TikaGreetingPaletteStep},
    {"BM_TikaCalendarPaletteStep", "tika calendar (mode 12h), a palette step", "1312x992",
     BM_TikaCalendarPaletteStep},
    {"BM_TikaCalendarWholeRepaint", "tika calendar (mode 12h), the whole window", "1312x992",
     BM_TikaCalendarWholeRepaint},
    {"BM_UmzugMarqueeStep960x600", "umzug marquee (mode 13h), one step", "960x600",
     BM_UmzugMarqueeStep960x600},
    {"BM_UmzugMarqueeStep3840x2160", "umzug marquee (mode 13h), one step", "3840x2160",
     BM_UmzugMarqueeStep3840x2160},
};

// Collects the medians for the Markdown table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> median_us;
  std::map<std::string, std::string> picture;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      const std::string name = r.run_name.function_name;
      median_us[name] = r.GetAdjustedCPUTime();
      const auto w = r.counters.find("picture_w"), h = r.counters.find("picture_h");
      if (w != r.counters.end() && h != r.counters.end()) {
        picture[name] = std::to_string(int(w->second)) + "x" + std::to_string(int(h->second));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const Figure& f : kFigures) {
    benchmark::RegisterBenchmark(f.name, f.run)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf(
      "\n### The window's CPU painter (in-process, frames of the real programs; medians of 5)\n\n");
  std::printf("| frame | canvas | picture | CPU per painted frame |\n|---|---|---|---|\n");
  for (const Figure& f : kFigures) {
    const auto it = reporter.median_us.find(f.name);
    if (it == reporter.median_us.end()) continue;
    std::printf("| %s | %s | %s | %.1f us |\n", f.what, f.canvas, reporter.picture[f.name].c_str(),
                it->second);
  }
  return 0;
}
