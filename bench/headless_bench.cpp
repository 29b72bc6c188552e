// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of tika and umzug on the virtual clock, in-process: how long a
// headless run of N virtual minutes takes, the cost of one main-loop pass and
// of one marquee frame, and whether the run time grows linearly.
//
// Besides Google Benchmark's own output the program prints a Markdown table
// (the medians of the repetitions) and the linear fit of wall time over
// passes / frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/virtual_pc.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

constexpr pc::KeyCode kEnter = 0x1C0D;
constexpr pc::Nanos kPassWait = 300 * pc::kNanosPerMilli;

struct RunCounts {
  int exit_code = -1;
  uint64_t passes = 0;  // main-loop waits of tika (300 ms each)
  uint64_t frames = 0;  // retrace-start waits of umzug's marquee
};

// One headless tika run with the key at `key_ms`.
RunCounts RunTika(uint64_t key_ms) {
  VirtualPc v;
  RunCounts counts;
  v.host.SetTimeLimit(Ms(key_ms + 60'000));
  v.host.AddKey(Ms(key_ms), kEnter);
  v.host.SetProbe([&counts](pc::Machine& m, pc::Nanos until) {
    if (until - m.clock.Now() == kPassWait) ++counts.passes;
  });
  counts.exit_code = v.Run(tika::TikaMain);
  return counts;
}

// One headless umzug run with the key at `key_ms`. A marquee frame is one
// wait for the retrace to begin while mode 13h is shown.
RunCounts RunUmzug(uint64_t key_ms) {
  VirtualPc v;
  RunCounts counts;
  v.host.SetTimeLimit(Ms(key_ms + 60'000));
  v.host.AddKey(Ms(key_ms), kEnter);
  v.host.SetProbe([&counts](pc::Machine& m, pc::Nanos until) {
    if (m.vga.display().number == 0x13 && m.vga.RetraceAt(until) && !m.vga.RetraceAt(m.clock.Now()))
      ++counts.frames;
  });
  counts.exit_code = v.Run(umzug::UmzugMain);
  return counts;
}

void BM_TikaHeadless(benchmark::State& state) {
  const uint64_t key_ms = uint64_t(state.range(0)) * 1000;
  RunCounts counts;
  for (auto _ : state) {
    counts = RunTika(key_ms);
    benchmark::DoNotOptimize(counts);
  }
  if (counts.exit_code != 0) state.SkipWithError("tika did not end with exit code 0");
  state.counters["virtual_s"] = double(state.range(0));
  state.counters["passes"] = double(counts.passes);
  state.counters["per_pass"] =
      benchmark::Counter(double(counts.passes), benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
  state.SetComplexityN(int64_t(counts.passes));
}

void BM_UmzugHeadless(benchmark::State& state) {
  const uint64_t key_ms = uint64_t(state.range(0)) * 1000;
  RunCounts counts;
  for (auto _ : state) {
    counts = RunUmzug(key_ms);
    benchmark::DoNotOptimize(counts);
  }
  if (counts.exit_code != 0) state.SkipWithError("umzug did not end with exit code 0");
  state.counters["virtual_s"] = double(state.range(0));
  state.counters["frames"] = double(counts.frames);
  state.counters["per_frame"] =
      benchmark::Counter(double(counts.frames), benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
  state.SetComplexityN(int64_t(counts.frames));
}

// Key at 0 s: start-up, fades and closing screen without a single pass.
void BM_TikaStartAndEnd(benchmark::State& state) {
  RunCounts counts;
  for (auto _ : state) {
    counts = RunTika(0);
    benchmark::DoNotOptimize(counts);
  }
  if (counts.exit_code != 0) state.SkipWithError("tika did not end with exit code 0");
  state.counters["passes"] = double(counts.passes);
}

void BM_UmzugStartAndEnd(benchmark::State& state) {
  RunCounts counts;
  for (auto _ : state) {
    counts = RunUmzug(0);
    benchmark::DoNotOptimize(counts);
  }
  if (counts.exit_code != 0) state.SkipWithError("umzug did not end with exit code 0");
  state.counters["frames"] = double(counts.frames);
}

BENCHMARK(BM_TikaStartAndEnd)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UmzugStartAndEnd)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// 1, 2, 5 and 10 virtual minutes of tika; 15, 30 and 60 virtual seconds of umzug.
BENCHMARK(BM_TikaHeadless)
    ->Arg(60)
    ->Arg(120)
    ->Arg(300)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_UmzugHeadless)
    ->Arg(15)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);

// Collects the medians for the Markdown table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  struct Row {
    std::string family;
    double virtual_s = 0;
    double count = 0;  // passes or frames
    double wall_ms = 0;
    double cpu_ms = 0;
  };
  std::vector<Row> rows;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      Row row;
      const std::string name = r.benchmark_name();
      row.family = name.substr(0, name.find('/'));
      if (auto it = r.counters.find("virtual_s"); it != r.counters.end())
        row.virtual_s = it->second;
      for (const char* key : {"passes", "frames"}) {
        if (auto it = r.counters.find(key); it != r.counters.end()) row.count = it->second;
      }
      row.wall_ms = r.GetAdjustedRealTime();
      row.cpu_ms = r.GetAdjustedCPUTime();
      rows.push_back(row);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Least-squares line wall = a + b * count; returns {a, b, worst relative residual}.
struct Fit {
  double intercept = 0, slope = 0, worst = 0;
};
Fit LinearFit(const std::vector<TableReporter::Row>& rows) {
  Fit f;
  const double n = double(rows.size());
  if (rows.size() < 2) return f;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& r : rows) {
    sx += r.count;
    sy += r.wall_ms;
    sxx += r.count * r.count;
    sxy += r.count * r.wall_ms;
  }
  f.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  f.intercept = (sy - f.slope * sx) / n;
  // How far the runs of whole minutes or seconds lie off the line (the run
  // with the key at 0 is too short to say anything in per cent).
  for (const auto& r : rows) {
    const double predicted = f.intercept + f.slope * r.count;
    if (r.virtual_s > 0) f.worst = std::max(f.worst, std::abs(r.wall_ms - predicted) / r.wall_ms);
  }
  return f;
}

void PrintTable(const TableReporter& reporter) {
  std::map<std::string, std::vector<TableReporter::Row>> by_family;
  for (const auto& r : reporter.rows) by_family[r.family].push_back(r);

  std::printf("\n### Headless runs (in-process, virtual clock; medians of 5)\n\n");
  std::printf(
      "| program | virtual time | main-loop passes / marquee frames | wall time | wall time / "
      "passes (frames) | target |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const char* family :
       {"BM_TikaStartAndEnd", "BM_TikaHeadless", "BM_UmzugStartAndEnd", "BM_UmzugHeadless"}) {
    const bool tika = std::string(family).rfind("BM_Tika", 0) == 0;
    for (const auto& r : by_family[family]) {
      const std::string per =
          r.count > 0 ? std::to_string(int(r.wall_ms * 1e6 / r.count + 0.5)) + " ns" : "-";
      const char* target = tika && r.virtual_s == 600 ? "< 5 ms" : "";
      const std::string virtual_time =
          r.virtual_s > 0 ? std::to_string(int(r.virtual_s)) + " s" : "key at 0 s";
      std::printf("| %s | %s | %.0f | %.2f ms | %s | %s |\n", tika ? "tika" : "umzug",
                  virtual_time.c_str(), r.count, r.wall_ms, per.c_str(), target);
    }
  }
  std::printf(
      "\n| program | fixed part (start-up, fades, closing screen) | cost per pass / frame | worst "
      "deviation of a timed run from the line |\n");
  std::printf("|---|---|---|---|\n");
  for (const char* program : {"Tika", "Umzug"}) {
    std::vector<TableReporter::Row> points =
        by_family[std::string("BM_") + program + "StartAndEnd"];
    for (const auto& r : by_family[std::string("BM_") + program + "Headless"]) points.push_back(r);
    const Fit f = LinearFit(points);
    std::printf("| %s | %.3f ms | %.0f ns | %.1f %% |\n",
                std::string(program) == "Tika" ? "tika" : "umzug", f.intercept, f.slope * 1e6,
                f.worst * 100);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTable(reporter);
  return 0;
}
