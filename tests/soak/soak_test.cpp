// SPDX-License-Identifier: GPL-2.0-or-later
// A day of the calendar's main loop on the virtual clock: about 288000 passes
// from 09:04 on Sunday 5 March 1995 to 09:05 the next day. At a sample of
// passes and of times the screen is checked against what it must show:
//   - the walk area x 23..139, y 38..61 holds exactly one figure picture, at
//     the position and in the frame that the pass number gives, on colour 6;
//   - the clock panel shows the right " H:MM", glyph for glyph, all the way
//     round the clock (midnight included);
//   - the header with the date line, and everything else outside the walk
//     and the clock, stays exactly as the first pass left it;
//   - the program's heap does not grow after start-up, and the process's
//     resident memory stays about the same between hour 1 and hour 24.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/fonts.h"
#include "tests/support/virtual_pc.h"
#include "tika/figure_tables.h"
#include "tika/flow.h"

namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

constexpr pc::Nanos kPassWait = Ms(300);
constexpr uint64_t kMinute = 60'000;
constexpr uint64_t kHour = 60 * kMinute;
constexpr uint64_t kDay = 24 * kHour;
constexpr uint64_t kStartMs = (9 * 60 + 4) * kMinute;  // the DOS time at power-on: 09:04:00
constexpr pc::KeyCode kEnter = 0x1C0D;

constexpr int kWalkLeft = 23, kWalkRight = 139, kWalkTop = 38, kWalkBottom = 61;
constexpr int kPictureWidth = 33, kPictureHeight = 24;
constexpr uint8_t kBackground = 6;
constexpr uint8_t kFace = 7;

using Picture = std::array<std::array<uint8_t, kPictureWidth>, kPictureHeight>;

template <size_t N>
Picture MakePicture(const std::array<tika::FigurePixel, N>& table, bool mirrored) {
  Picture p;
  for (auto& row : p) row.fill(kBackground);
  for (const tika::FigurePixel& e : table) {
    const int column = mirrored ? 30 - e.x : e.x + 2;
    p[size_t(e.y - 4)][size_t(column)] = e.colour;
  }
  return p;
}

// The walk as the rule gives it: start at 24 walking right; after every
// pass one pixel on, turning (without correcting X) once X leaves 24..106.
struct Walk {
  int x = 24;
  int direction = +1;
  void Advance() {
    x += direction;
    if (x > 106 || x < 24) direction = -direction;
  }
};

size_t ResidentKiB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return n == 2 ? resident * size_t(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}

// " H:MM": the hour right-aligned in two places, the minute zero-filled.
std::string ClockTextAt(uint64_t ms_since_start) {
  const uint64_t of_day = (kStartMs + ms_since_start) % kDay;
  const unsigned hour = unsigned(of_day / kHour), minute = unsigned(of_day / kMinute % 60);
  char text[8];
  std::snprintf(text, sizeof text, "%2u:%02u", hour, minute);
  return text;
}

class Soak : public ::testing::Test {
 protected:
  VirtualPc v;
  Picture right_a = MakePicture(tika::FigureA, false);
  Picture right_b = MakePicture(tika::FigureB, false);
  Picture left_b = MakePicture(tika::FigureB, true);
  Picture left_a = MakePicture(tika::FigureA, true);

  uint64_t passes = 0;
  uint64_t figure_checks = 0, clock_checks = 0, still_checks = 0;
  std::vector<std::string> failures;  // the first few, with where they happened
  Walk walk;
  std::vector<uint8_t> first_screen;  // after the first pass
  uint32_t heap_after_start = 0;
  size_t rss_hour1 = 0, rss_hour24 = 0;

  void Fail(const std::string& what) {
    if (failures.size() < 10) failures.push_back(what);
  }

  uint8_t Pixel(const pc::Machine& m, int x, int y) const { return m.vga.Pixel(x, y); }

  void CheckFigure(const pc::Machine& m) {
    ++figure_checks;
    const bool even = walk.x % 2 == 0;
    const Picture& p = walk.direction > 0 ? (even ? right_a : right_b) : (even ? left_b : left_a);
    for (int y = kWalkTop; y <= kWalkBottom; ++y) {
      for (int x = kWalkLeft; x <= kWalkRight; ++x) {
        const bool inside = x >= walk.x && x < walk.x + kPictureWidth;
        const uint8_t want = inside ? p[size_t(y - kWalkTop)][size_t(x - walk.x)] : kBackground;
        if (Pixel(m, x, y) != want) {
          Fail("pass " + std::to_string(passes) + ": walk area pixel (" + std::to_string(x) + ", " +
               std::to_string(y) + ") is " + std::to_string(Pixel(m, x, y)) + ", expected " +
               std::to_string(want) + " for the figure at X " + std::to_string(walk.x));
          return;
        }
      }
    }
  }

  // The whole clock panel: edges, face and the five glyphs at (589, 16).
  void CheckClock(const pc::Machine& m, uint64_t at_ms) {
    ++clock_checks;
    const std::string text = ClockTextAt(at_ms);
    for (int y = 6; y <= 30; ++y) {
      for (int x = 584; x <= 634; ++x) {
        // White bottom and right edges, then dark grey left and top edges
        // drawn over their corners.
        uint8_t want = kFace;
        if (x == 584 || y == 6) {
          want = 8;
        } else if (y == 30 || x == 634) {
          want = 15;
        } else if (y >= 16 && y < 24 && x >= 589 && x < 589 + 8 * int(text.size())) {
          const uint8_t c = uint8_t(text[size_t(x - 589) / 8]);
          const uint8_t row = pc::kFont8x8[size_t(c) * 8 + size_t(y - 16)];
          want = (row << ((x - 589) % 8)) & 0x80 ? 0 : kFace;
        }
        if (Pixel(m, x, y) != want) {
          Fail("at " + std::to_string(at_ms) + " ms the clock should read '" + text + "': pixel (" +
               std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(Pixel(m, x, y)) + ", expected " + std::to_string(want));
          return;
        }
      }
    }
  }

  // Everything outside the walk area and the clock panel is as after pass 1.
  void CheckStill(const pc::Machine& m, uint64_t at_ms) {
    ++still_checks;
    const std::vector<uint8_t>& now = m.vga.vram();
    for (int y = 0; y < 480; ++y) {
      const uint8_t* a = now.data() + size_t(y) * 640;
      const uint8_t* b = first_screen.data() + size_t(y) * 640;
      if (std::memcmp(a, b, 640) == 0) continue;
      for (int x = 0; x < 640; ++x) {
        const bool walk_area =
            y >= kWalkTop && y <= kWalkBottom && x >= kWalkLeft && x <= kWalkRight;
        const bool clock_area = y >= 6 && y <= 30 && x >= 584 && x <= 634;
        if (!walk_area && !clock_area && a[x] != b[x]) {
          Fail("at " + std::to_string(at_ms) + " ms pixel (" + std::to_string(x) + ", " +
               std::to_string(y) + ") changed from " + std::to_string(b[x]) + " to " +
               std::to_string(a[x]));
          return;
        }
      }
    }
    if (m.heap.used() != heap_after_start) {
      Fail("at " + std::to_string(at_ms) + " ms the heap holds " + std::to_string(m.heap.used()) +
           " bytes, after start-up " + std::to_string(heap_after_start));
    }
  }
};

// The date line as the header must show it: "Sonntag, der  5. März 1995"
// centred in 40 places at (150, 34), black on the face colour.
void ExpectDateLine(const pc::Machine& m) {
  const std::string line = "Sonntag, der  5. M\x84rz 1995";
  const std::string centred = std::string((40 - line.size()) / 2, ' ') + line +
                              std::string(40 - line.size() - (40 - line.size()) / 2, ' ');
  ASSERT_EQ(centred.size(), 40u);
  int wrong = 0;
  for (size_t i = 0; i < centred.size(); ++i) {
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = pc::kFont8x8[size_t(uint8_t(centred[i])) * 8 + size_t(row)];
      for (int col = 0; col < 8; ++col) {
        const uint8_t want = (bits << col) & 0x80 ? 0 : kFace;
        wrong += m.vga.Pixel(150 + int(i) * 8 + col, 34 + row) != want;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the date line that differ from its glyphs";
}

TEST_F(Soak, TwentyFourHoursOfTheMainLoop) {
  // Clock samples: every 7 minutes plus 30 s (so that every hour is seen
  // with changing minutes), and the minutes around midnight, which comes
  // 14 h 56 min after the start.
  std::vector<uint64_t> clock_times;
  for (uint64_t t = 3 * kMinute + 30'000; t < kDay; t += 7 * kMinute) clock_times.push_back(t);
  const uint64_t midnight = kDay - kStartMs;
  for (uint64_t t = midnight - 2 * kMinute + 30'000; t < midnight + 3 * kMinute; t += kMinute)
    clock_times.push_back(t);
  for (uint64_t t : clock_times) {
    v.host.AddAction(Ms(t), [this, t](pc::Machine& m) {
      CheckClock(m, t);
      CheckStill(m, t);
    });
  }
  v.host.AddAction(Ms(kHour), [this](pc::Machine&) { rss_hour1 = ResidentKiB(); });
  v.host.AddAction(Ms(kDay), [this](pc::Machine&) { rss_hour24 = ResidentKiB(); });

  // Every main-loop pass waits 300 ms right after drawing its figure step.
  v.host.SetProbe([this](pc::Machine& m, pc::Nanos until) {
    if (until - m.clock.Now() != kPassWait) return;
    ++passes;
    if (passes == 1) {
      first_screen = m.vga.vram();
      heap_after_start = m.heap.used();
      ExpectDateLine(m);
    } else {
      walk.Advance();
    }
    // The first 400 passes (three turns) and then every 97th.
    if (passes <= 400 || passes % 97 == 0) CheckFigure(m);
  });
  v.host.SetTimeLimit(Ms(kDay + 10 * kMinute));
  v.host.AddKey(Ms(kDay + kMinute), kEnter);

  const int code = v.Run(tika::TikaMain);

  EXPECT_EQ(code, 0);
  for (const std::string& f : failures) ADD_FAILURE() << f;
  // 300 ms a pass from about 2.5 s after the start until the key.
  EXPECT_GT(passes, 288'000u);
  EXPECT_LT(passes, 288'250u);
  EXPECT_GT(figure_checks, 3000u);
  EXPECT_EQ(clock_checks, clock_times.size());
  EXPECT_EQ(still_checks, clock_times.size());
  // The process's memory: allow for allocator noise, not for growth per pass.
  ASSERT_GT(rss_hour1, 0u);
  ASSERT_GT(rss_hour24, 0u);
  EXPECT_LT(rss_hour24, rss_hour1 + 1024)
      << "resident KiB at hour 1: " << rss_hour1 << ", at hour 24: " << rss_hour24;
  // The key that ended the loop is still waiting, the info box is up.
  EXPECT_EQ(v.machine.keyboard.Count(), 1);
  EXPECT_EQ(v.machine.vga.display().number, 3);
}

}  // namespace
