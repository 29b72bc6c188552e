// SPDX-License-Identifier: GPL-2.0-or-later
// What a whole run of the calendar shows at each of its waits: the video
// mode, the first 64 DAC entries, the border and a fingerprint of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/virtual_pc.h"
#include "tests/tika_flow/tika_rig.h"
#include "tika/palette.h"

namespace tika_flow_test {

struct Sample {
  pc::Nanos at = 0;
  pc::Nanos until = 0;
  uint8_t bios_mode = 0;     // 0040:0049
  uint8_t display_mode = 0;  // what the adapter was last set to
  std::array<pc::Rgb6, 64> dac{};
  bool border_black = false;
  uint64_t screen = 0;                // fingerprint of the mode-12h pixels or the text page
  uint64_t screen_outside_clock = 0;  // mode 12h: the same without the clock panel
  std::vector<std::string> text;      // rows 1..25 in text mode
  std::vector<uint8_t> pixels;        // the probed pixels in mode 12h
};

struct Point {
  int x;
  int y;
};

// FNV-1a over 64-bit words (and the bytes of an incomplete last word).
inline uint64_t HashWord(uint64_t h, uint64_t word) {
  return (h ^ word) * 1099511628211ull;
}
inline constexpr uint64_t kHashStart = 1469598103934665603ull;

inline uint64_t Fingerprint(const uint8_t* data, size_t size) {
  uint64_t h = kHashStart;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = HashWord(h, word);
  }
  for (; i < size; ++i) h = HashWord(h, data[i]);
  return h;
}

inline uint64_t ScreenFingerprint(const pc::Machine& m) {
  if (m.vga.display().number == 0x12) {
    return Fingerprint(m.vga.vram().data(), m.vga.vram().size());
  }
  // The text page sits at the start of video memory.
  return Fingerprint(m.vga.vram().data(), 80 * 25 * 2);
}

// The mode-12h pixels except the clock panel (x 584..634, y 6..30), which
// the first pass of the main loop draws: rows 6..30 are taken up to x 583.
inline uint64_t FingerprintOutsideClock(const std::vector<uint8_t>& planar) {
  uint64_t h = kHashStart;
  for (size_t y = 0; y < 480; ++y) {
    const size_t words = (y >= 6 && y <= 30) ? 584 / 8 : 640 / 8;
    for (size_t w = 0; w < words; ++w) {
      uint64_t word;
      std::memcpy(&word, planar.data() + y * 640 + w * 8, 8);
      h = HashWord(h, word);
    }
  }
  return h;
}

// Records a sample at every wait of the run, keeping the graphics pixels at `points`.
inline void RecordSamples(testing_support::VirtualPc& v, std::vector<Sample>& samples,
                          std::vector<Point> points = {}) {
  v.host.SetProbe([&samples, &v, points](pc::Machine& m, pc::Nanos until) {
    Sample s;
    s.at = m.clock.Now();
    s.until = until;
    s.bios_mode = m.memory.Bda8(pc::bda::kVideoMode);
    s.display_mode = m.vga.display().number;
    s.dac = FirstEntries(m);
    s.border_black = m.vga.dac()[m.vga.overscan()] == pc::Rgb6{0, 0, 0};
    s.screen = ScreenFingerprint(m);
    if (s.display_mode == 0x12) {
      for (const Point& p : points) s.pixels.push_back(m.vga.Pixel(p.x, p.y));
      s.screen_outside_clock = FingerprintOutsideClock(m.vga.vram());
    } else {
      for (int row = 1; row <= 25; ++row) s.text.push_back(v.RowText(row));
    }
    samples.push_back(std::move(s));
  });
}

inline std::array<pc::Rgb6, 64> Scale(const std::array<pc::Rgb6, 64>& full, int level) {
  std::array<pc::Rgb6, 64> out;
  for (int i = 0; i < 64; ++i) {
    out[i] = {uint8_t(full[i].red * level / 63), uint8_t(full[i].green * level / 63),
              uint8_t(full[i].blue * level / 63)};
  }
  return out;
}

// The calendar's full palette: its sixteen colours over the mode's defaults.
inline std::array<pc::Rgb6, 64> CalendarDac() {
  std::array<pc::Rgb6, 64> dac = DefaultDac();
  for (int i = 0; i < 16; ++i) dac[i] = tika::BaseColours[i];
  return dac;
}

// A palette state: the mode shown ('T' text mode 3, 'G' mode 12h) and the
// brightness level of the mode's full palette (-1: none of them).
struct State {
  char mode = '?';
  int level = -1;
  friend bool operator==(const State&, const State&) = default;
};

inline State Classify(const Sample& s) {
  State st;
  st.mode = s.display_mode == 3 ? 'T' : s.display_mode == 0x12 ? 'G' : '?';
  const std::array<pc::Rgb6, 64> full = st.mode == 'G' ? CalendarDac() : DefaultDac();
  for (int level = 0; level <= 63; ++level) {
    if (Scale(full, level) == s.dac) st.level = level;
  }
  return st;
}

inline std::string Describe(const State& st) {
  std::string text(1, st.mode);
  return text += std::to_string(st.level);
}

// Consecutive samples of the same state merged; `first` holds the index of
// the first sample of each run.
inline std::vector<State> Collapse(const std::vector<Sample>& samples,
                                   std::vector<size_t>* first = nullptr) {
  std::vector<State> out;
  for (size_t i = 0; i < samples.size(); ++i) {
    const State st = Classify(samples[i]);
    if (out.empty() || !(out.back() == st)) {
      out.push_back(st);
      if (first) first->push_back(i);
    }
  }
  return out;
}

struct Expected {
  State state;
  bool optional = false;
};

inline void Levels(std::vector<Expected>& e, char mode, int from, int to) {
  const int step = from <= to ? 1 : -1;
  for (int l = from;; l += step) {
    e.push_back({{mode, l}, false});
    if (l == to) break;
  }
}

// True when `seen` is `expected` with some optional entries left out.
inline bool Matches(const std::vector<State>& seen, const std::vector<Expected>& expected) {
  size_t i = 0;
  for (const Expected& e : expected) {
    if (i < seen.size() && seen[i] == e.state) {
      ++i;
    } else if (!e.optional) {
      return false;
    }
  }
  return i == seen.size();
}

inline std::string Describe(const std::vector<State>& states) {
  std::string out;
  for (const State& st : states) (out += Describe(st)) += ' ';
  return out;
}

}  // namespace tika_flow_test
