// SPDX-License-Identifier: GPL-2.0-or-later
// Pacing on the real clock: tika and umzug run in-process on pc::RealClock
// with a small host of our own that sleeps like the window does and writes
// down the real time of every emulated retrace the program waits for, every
// DAC state it leaves behind, every change of umzug's band and every
// main-loop wait. From these: the length of each fade, the marquee's speed
// and the length of a main-loop pass.
//
//   bench_pacing [--markdown] [--tika-key-ms=N] [--umzug-key-ms=N]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

constexpr pc::KeyCode kEnter = 0x1C0D;
constexpr pc::Nanos kPassWait = 300 * pc::kNanosPerMilli;
constexpr double kMs = 1e6;

// The DAC entry that shows a fade's level: entry 63 is (63, 63, 63) in text
// mode and after the graphics start-up, so its red value is the level itself.
constexpr int kLevelEntry = 63;

struct LevelSample {
  pc::Nanos real;  // when the retrace began, as the host woke for it
  uint8_t mode;
  int level;  // DAC entry 63, red, after the writes that followed the retrace
};

class PacingHost final : public pc::Host {
 public:
  explicit PacingHost(pc::Nanos key_at) : key_at_(key_at) {}

  void Idle(pc::Machine& m, pc::Nanos until, bool wake_on_key) override {
    const pc::Nanos now = m.clock.Now();
    const uint8_t mode = m.vga.display().number;
    if (pending_edge_) {
      // A mode set right after the writes (the end of a fade-out) reloads the
      // DAC before it can be read back: that step's level is unknown.
      const int level = mode == pending_mode_ ? m.vga.dac()[kLevelEntry].red : -1;
      levels.push_back({*pending_edge_, pending_mode_, level});
      pending_edge_.reset();
    }
    if (mode == 0x13) WatchBand(m, now);
    if (until > now && until - now <= kPassWait && until - now > kPassWait - pc::kNanosPerMilli)
      pass_waits.push_back(now);
    const bool rising_edge = until > now && m.vga.RetraceAt(until) && !m.vga.RetraceAt(until - 1);

    if (!key_sent_ && key_at_ <= until) {
      m.clock.SleepUntil(key_at_);
      m.keyboard.Press(kEnter);
      key_sent_ = true;
      if (wake_on_key) return;
    }
    m.clock.SleepUntil(until);
    const pc::Nanos woke = m.clock.Now();
    lateness.push_back(woke - until);
    if (rising_edge) {
      pending_edge_ = woke;
      pending_mode_ = mode;
      if (mode == 0x13) marquee_edges.push_back(woke);
    }
  }

  // After the program's end: the writes that followed its last retrace.
  void Finish(pc::Machine& m) {
    if (pending_edge_) {
      levels.push_back({*pending_edge_, pending_mode_, m.vga.dac()[kLevelEntry].red});
      pending_edge_.reset();
    }
  }

  std::vector<LevelSample> levels;
  std::vector<pc::Nanos> band_changes;   // real times at which umzug's band had moved
  std::vector<pc::Nanos> marquee_edges;  // retrace starts waited for in mode 13h
  std::vector<pc::Nanos> pass_waits;     // real times of tika's 300 ms waits
  std::vector<pc::Nanos> lateness;       // how late each sleep woke

 private:
  void WatchBand(pc::Machine& m, pc::Nanos now) {
    // Mode 13h's frame buffer is the start of video memory.
    const uint8_t* band = m.vga.vram().data() + umzug::kScrollTarget;
    const size_t bytes = umzug::kScrollWords * 2u;
    if (band_.size() != bytes) band_.assign(bytes, 0);
    if (std::memcmp(band_.data(), band, bytes) != 0) {
      std::memcpy(band_.data(), band, bytes);
      band_changes.push_back(now);
    }
  }

  pc::Nanos key_at_;
  bool key_sent_ = false;
  std::optional<pc::Nanos> pending_edge_;
  uint8_t pending_mode_ = 0;
  std::vector<uint8_t> band_;
};

struct Fade {
  bool in;
  uint8_t mode;
  pc::Nanos first, last;  // the first and the 64th brightness step
};

// Runs of 64 consecutive steps 63, 62, ..., 0 (out) or 0, 1, ..., 63 (in).
std::vector<Fade> FindFades(const std::vector<LevelSample>& s) {
  std::vector<Fade> fades;
  for (size_t i = 0; i + 64 <= s.size(); ++i) {
    for (const bool in : {false, true}) {
      bool match = true;
      for (int k = 0; k < 64 && match; ++k) {
        const int want = in ? k : 63 - k;
        const bool unknown_last = !in && k == 63 && s[i + k].level < 0;
        match = (s[i + k].level == want || unknown_last) && s[i + k].mode == s[i].mode;
      }
      if (match) {
        fades.push_back({in, s[i].mode, s[i].real, s[i + 63].real});
        i += 63;
        break;
      }
    }
  }
  return fades;
}

double FramePeriodNs(uint8_t mode) {
  return double(mode == 0x12 ? pc::kTiming525.frame : pc::kTiming449.frame);
}

const char* ModeName(uint8_t mode) {
  return mode == 0x12 ? "mode 12h" : mode == 0x13 ? "mode 13h" : "text mode";
}

struct Stats {
  double mean = 0, min = 0, max = 0;
  size_t n = 0;
};
Stats Gaps(const std::vector<pc::Nanos>& t, size_t from = 0) {
  Stats s;
  if (t.size() < from + 2) return s;
  s.min = 1e300;
  for (size_t i = from + 1; i < t.size(); ++i) {
    const double d = double(t[i] - t[i - 1]);
    s.min = std::min(s.min, d);
    s.max = std::max(s.max, d);
  }
  s.n = t.size() - from - 1;
  s.mean = double(t.back() - t[from]) / double(s.n);
  return s;
}

std::optional<uint64_t> Flag(int argc, char** argv, const char* name) {
  const size_t len = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, len) == 0 && argv[i][len] == '=')
      return std::strtoull(argv[i] + len + 1, nullptr, 10);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t tika_key_ms = Flag(argc, argv, "--tika-key-ms").value_or(9000);
  const uint64_t umzug_key_ms = Flag(argc, argv, "--umzug-key-ms").value_or(5000);

  std::printf("\n### Pacing on the real clock (in-process, own host)\n\n");

  // tika ------------------------------------------------------------------
  pc::RealClock tika_clock;
  PacingHost tika_host(tika_key_ms * pc::kNanosPerMilli);
  int tika_code;
  {
    pc::Machine machine(tika_clock, pc::MachineConfig{});
    machine.SetHost(&tika_host);
    tika_code = pc::RunProgram(machine, tika::TikaMain);
    tika_host.Finish(machine);
  }
  const pc::Nanos tika_total = tika_clock.Now();

  // umzug -----------------------------------------------------------------
  pc::RealClock umzug_clock;
  PacingHost umzug_host(umzug_key_ms * pc::kNanosPerMilli);
  int umzug_code;
  {
    pc::Machine machine(umzug_clock, pc::MachineConfig{});
    machine.SetHost(&umzug_host);
    umzug_code = pc::RunProgram(machine, umzug::UmzugMain);
    umzug_host.Finish(machine);
  }

  if (std::getenv("TU_PACING_DEBUG")) {
    for (const auto& l : tika_host.levels)
      std::printf("%.3f %02x %d\n", double(l.real) / 1e9, l.mode, l.level);
  }
  std::printf("tika: exit code %d after %.3f s; umzug: exit code %d\n\n", tika_code,
              double(tika_total) / 1e9, umzug_code);
  std::printf("| figure | nominal | measured | deviation | target |\n|---|---|---|---|---|\n");

  bool all_ok = tika_code == 0 && umzug_code == 0;
  const std::vector<Fade> fades = FindFades(tika_host.levels);
  static const char* kFadeNames[] = {"greeting fade-out", "calendar fade-in", "calendar fade-out",
                                     "info box fade-in"};
  for (size_t i = 0; i < fades.size(); ++i) {
    const Fade& f = fades[i];
    const double period = FramePeriodNs(f.mode);
    // 64 steps, one per frame: 63 frames from the first step to the last, and
    // the last step shows for one more frame.
    const double measured = double(f.last - f.first) + period;
    const double nominal = 64 * period;
    const double off_frames = (measured - nominal) / period;
    const bool ok = std::fabs(off_frames) < 1.0;
    all_ok = all_ok && ok;
    std::printf(
        "| tika %s, %s (64 frames) | %.1f ms | %.1f ms | %+.2f frames | within 1 frame: %s |\n",
        i < 4 ? kFadeNames[i] : "fade", ModeName(f.mode), nominal / kMs, measured / kMs, off_frames,
        ok ? "yes" : "NO");
  }
  if (fades.size() != 4) {
    all_ok = false;
    std::printf("| tika fades found | 4 | %zu | | NO |\n", fades.size());
  }

  // Main-loop passes: the first wait starts the first pass.
  const Stats passes = Gaps(tika_host.pass_waits);
  if (passes.n > 0) {
    const bool ok = passes.mean >= 300 * kMs && passes.mean < 316.7 * kMs;
    all_ok = all_ok && ok;
    std::printf(
        "| tika main-loop pass (%zu passes) | 300 ms + drawing | mean %.3f ms (min %.3f, max %.3f) "
        "| drawing and oversleep %.3f ms | 300 ms plus well under a frame: %s |\n",
        passes.n, passes.mean / kMs, passes.min / kMs, passes.max / kMs,
        (passes.mean - 300 * kMs) / kMs, ok ? "yes" : "NO");
  }

  // Marquee: every frame moves the band 2 pixels. Skip the first second.
  const auto& changes = umzug_host.band_changes;
  size_t from = 0;
  while (from < changes.size() && changes[from] - changes.front() < 1'000'000'000ull) ++from;
  const Stats moves = Gaps(changes, from);
  if (moves.n > 0) {
    const double px_per_s = 2e9 / moves.mean;
    const double nominal = 2e9 / double(pc::kTiming449.frame);
    const bool ok = std::fabs(px_per_s - nominal) < 1.0;
    all_ok = all_ok && ok;
    size_t dropped = 0;
    for (size_t i = from + 1; i < changes.size(); ++i) {
      if (double(changes[i] - changes[i - 1]) > 1.5 * double(pc::kTiming449.frame)) ++dropped;
    }
    std::printf(
        "| umzug marquee speed (%zu frames) | %.2f px/s (140) | %.2f px/s | %+.2f px/s; %zu frames "
        "late | within 1 px/s: %s |\n",
        moves.n, nominal, px_per_s, px_per_s - nominal, dropped, ok ? "yes" : "NO");
    std::printf("| umzug frame interval | %.3f ms | mean %.3f ms (min %.3f, max %.3f) | | |\n",
                double(pc::kTiming449.frame) / kMs, moves.mean / kMs, moves.min / kMs,
                moves.max / kMs);
  }

  // How late the host's sleeps woke (the operating system's timer slack).
  std::vector<pc::Nanos> late = tika_host.lateness;
  late.insert(late.end(), umzug_host.lateness.begin(), umzug_host.lateness.end());
  if (!late.empty()) {
    std::sort(late.begin(), late.end());
    std::printf(
        "| wake-up lateness of the host's sleeps (%zu sleeps) | 0 | median %.1f us, 99th %.1f us, "
        "max %.1f us | | |\n",
        late.size(), double(late[late.size() / 2]) / 1e3,
        double(late[late.size() * 99 / 100]) / 1e3, double(late.back()) / 1e3);
  }
  std::printf("\n");
  return all_ok ? 0 : 1;
}
