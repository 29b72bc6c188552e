// SPDX-License-Identifier: GPL-2.0-or-later
// Key storms, in-process on the virtual PC: more keys than the 15-key
// buffer holds, pressed during the greeting, during the fades, in the main
// loop and during the marquee. tika only tests for a key and leaves the
// buffer as it is (the first 15 keys, in order); umzug discards every key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/virtual_pc.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

constexpr pc::Nanos kPassWait = Ms(300);
constexpr int kBufferKeys = 15;

// Distinct ordinary keys: 'a'..'z', then 'A'.. with the letter scan codes.
pc::KeyCode StormKey(int i) {
  static constexpr uint8_t kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  const int letter = i % 26;
  const char c = char((i / 26 % 2 ? 'A' : 'a') + letter);
  return pc::KeyCode(kScan[letter] << 8 | uint8_t(c));
}

struct TikaRun {
  VirtualPc v;
  int passes = 0;
  int code = -1;
  TikaRun() {
    v.host.SetProbe([this](pc::Machine& m, pc::Nanos until) {
      if (until - m.clock.Now() == kPassWait) ++passes;
    });
  }
  void Storm(uint64_t from_ms, int keys, uint64_t step_ms = 0) {
    for (int i = 0; i < keys; ++i) v.host.AddKey(Ms(from_ms + uint64_t(i) * step_ms), StormKey(i));
  }
  int Run() { return code = v.Run(tika::TikaMain); }
  // The keys left in the buffer, oldest first (emptying it).
  std::vector<pc::KeyCode> Left() {
    std::vector<pc::KeyCode> keys;
    while (v.machine.keyboard.HasKey()) keys.push_back(v.machine.keyboard.Take());
    return keys;
  }
};

std::vector<pc::KeyCode> FirstStormKeys(int n) {
  std::vector<pc::KeyCode> keys;
  for (int i = 0; i < n; ++i) keys.push_back(StormKey(i));
  return keys;
}

// The brightness that DAC entry 63 shows (63, 63, 63 at full brightness in
// text mode and after the graphics start-up).
int Level(const pc::Machine& m) {
  return m.vga.dac()[63].red;
}

TEST(KeyStorm, TikaDuringTheGreeting) {
  TikaRun r;
  r.Storm(100, 40);
  EXPECT_EQ(r.Run(), 0);
  EXPECT_EQ(r.passes, 0) << "the main loop must not run with a key waiting";
  EXPECT_EQ(r.v.machine.keyboard.presses(), uint64_t(kBufferKeys));
  EXPECT_EQ(r.Left(), FirstStormKeys(kBufferKeys));
  EXPECT_EQ(r.v.RowText(3).substr(12, 12), "*** TIKA ***") << "the info box is up";
}

TEST(KeyStorm, TikaDuringTheGreetingFadeOut) {
  TikaRun r;
  int level_at_storm = -1, mode_at_storm = -1;
  r.v.host.AddAction(Ms(800), [&](pc::Machine& m) {
    level_at_storm = Level(m);
    mode_at_storm = m.vga.display().number;
  });
  r.Storm(800, 30, 10);  // 800..1090 ms
  EXPECT_EQ(r.Run(), 0);
  EXPECT_EQ(mode_at_storm, 3);
  EXPECT_GT(level_at_storm, 0);
  EXPECT_LT(level_at_storm, 63);
  EXPECT_EQ(r.passes, 0);
  EXPECT_EQ(r.Left(), FirstStormKeys(kBufferKeys));
}

TEST(KeyStorm, TikaDuringTheCalendarFadeIn) {
  TikaRun r;
  int level_at_storm = -1, mode_at_storm = -1;
  r.v.host.AddAction(Ms(2000), [&](pc::Machine& m) {
    level_at_storm = Level(m);
    mode_at_storm = m.vga.display().number;
  });
  r.Storm(2000, 20);
  EXPECT_EQ(r.Run(), 0);
  EXPECT_EQ(mode_at_storm, 0x12);
  EXPECT_GT(level_at_storm, 0);
  EXPECT_LT(level_at_storm, 63);
  EXPECT_EQ(r.passes, 0);
  EXPECT_EQ(r.Left(), FirstStormKeys(kBufferKeys));
}

// A storm in the main loop: the first key ends it, the others arrive during
// the closing fades; the buffer keeps the first 15.
TEST(KeyStorm, TikaInTheMainLoopAndTheClosingFades) {
  TikaRun r;
  r.Storm(5000, 60, 50);  // 5.0 .. 7.95 s: the fade-out and the info box fade-in
  EXPECT_EQ(r.Run(), 0);
  EXPECT_GT(r.passes, 5);
  EXPECT_LT(r.passes, 10);
  EXPECT_EQ(r.Left(), FirstStormKeys(kBufferKeys));
  EXPECT_EQ(r.v.CursorRow(), 12);
}

TEST(KeyStorm, TikaCtrlBreakInAFullBuffer) {
  TikaRun r;
  r.Storm(100, 20);
  r.v.host.AddCtrlBreak(Ms(200));
  EXPECT_EQ(r.Run(), 255);
  EXPECT_EQ(r.v.RowText(1).substr(0, 2), "^C");
}

TEST(KeyStorm, TikaManyCtrlBreaks) {
  TikaRun r;
  for (int i = 0; i < 40; ++i) r.v.host.AddCtrlBreak(Ms(5000 + uint64_t(i) * 5));
  EXPECT_EQ(r.Run(), 255);
  EXPECT_FALSE(r.v.machine.keyboard.HasKey()) << "the break handling empties the buffer";
}

struct UmzugRun {
  VirtualPc v;
  int Run() { return v.Run(umzug::UmzugMain); }
};

void ExpectNoticeShown(const VirtualPc& v) {
  EXPECT_EQ(v.Char(7, 4), 0xC9);
  EXPECT_EQ(v.Char(13, 77), 0xBC);
  EXPECT_EQ(v.CursorRow(), 14);
}

TEST(KeyStorm, UmzugFlushesAFullBuffer) {
  UmzugRun r;
  for (int i = 0; i < 40; ++i) r.v.host.AddKey(Ms(100), StormKey(i));
  EXPECT_EQ(r.Run(), 0);
  EXPECT_EQ(r.v.machine.keyboard.presses(), uint64_t(kBufferKeys));
  EXPECT_FALSE(r.v.machine.keyboard.HasKey());
  ExpectNoticeShown(r.v);
}

TEST(KeyStorm, UmzugFlushesExtendedKeysWithBothCodes) {
  UmzugRun r;
  for (int i = 0; i < 30; ++i) r.v.host.AddKey(Ms(100 + uint64_t(i)), i % 2 ? 0x4800 : 0x5000);
  EXPECT_EQ(r.Run(), 0);
  EXPECT_FALSE(r.v.machine.keyboard.HasKey());
  ExpectNoticeShown(r.v);
}

TEST(KeyStorm, UmzugStormOverSeveralLetters) {
  UmzugRun r;
  // 8 frames (114 ms) make a letter; the storm spans several letters, and the
  // marquee ends after the letter in which the first key came.
  std::vector<uint64_t> times;
  for (int i = 0; i < 100; ++i) times.push_back(1000 + uint64_t(i) * 3);
  for (size_t i = 0; i < times.size(); ++i) r.v.host.AddKey(Ms(times[i]), StormKey(int(i)));
  EXPECT_EQ(r.Run(), 0);
  // The program ends without a further wait; the test harness hands over
  // the keys scripted for later only after the end. Those are all that is left.
  const pc::Nanos end = r.v.machine.clock.Now();
  EXPECT_GT(end, Ms(1000));
  EXPECT_LT(end, Ms(1000 + 120));
  int after_end = 0;
  for (uint64_t t : times) after_end += Ms(t) > end;
  EXPECT_EQ(r.v.machine.keyboard.Count(), std::min(after_end, kBufferKeys));
  ExpectNoticeShown(r.v);
}

TEST(KeyStorm, UmzugCtrlBreakInAFullBuffer) {
  UmzugRun r;
  for (int i = 0; i < 20; ++i) r.v.host.AddKey(Ms(100), StormKey(i));
  r.v.host.AddCtrlBreak(Ms(100));
  EXPECT_EQ(r.Run(), 255);
  EXPECT_EQ(r.v.RowText(1).substr(0, 2), "^C");
  EXPECT_NE(r.v.Char(7, 4), 0xC9) << "the notice is not shown after Ctrl-Break";
}

}  // namespace
