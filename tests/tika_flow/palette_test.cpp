// SPDX-License-Identifier: GPL-2.0-or-later
// Palette control on the virtual PC: DAC reads and writes through the ports,
// brightness steps paced by the retrace, the calendar's colours.
#include "tika/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/tika_flow/tika_rig.h"
#include "tika/flow.h"

namespace {

using pc::Nanos;
using pc::Rgb6;
using tika::BaseColours;
using tika::FadeIn;
using tika::FadeOut;
using tika::ReadDacEntry;
using tika::SavePalette;
using tika::SetBrightness;
using tika::SetupPalette16;
using tika_flow_test::DefaultDac;
using tika_flow_test::FirstEntries;
using tika_flow_test::TikaRig;

constexpr Rgb6 kBlack{0, 0, 0};

// Reads through the code under test; other checks look at the adapter's dac() directly.
pc::Rgb6 ReadThroughPorts(pc::Machine& m, uint8_t index) {
  Rgb6 c;
  ReadDacEntry(m, index, c.red, c.green, c.blue);
  return c;
}

// Distinct values in every entry, all within 0..63.
void FillDac(pc::Machine& m) {
  // The modulo keeps each component within the DAC's six bits. Entry 0 is (0, 3, 63) and entry 1
  // is (1, 10, 62); the pattern repeats after 64 entries.
  for (int i = 0; i < 256; ++i) {
    m.vga.SetDacEntry(i, {uint8_t(i % 64), uint8_t((i * 7 + 3) % 64), uint8_t((255 - i) % 64)});
  }
}

// Moves the virtual clock to a point outside the vertical retrace.
void LeaveRetrace(TikaRig& r) {
  const pc::Vga& vga = r.pc.machine.vga;
  // Passing false asks for the end of a retrace, true for its start. Half a frame after the end
  // lies in the visible part of the picture, so the next start is still ahead.
  Nanos t = vga.NextRetraceEdge(r.pc.clock.Now(), false);
  r.pc.clock.SleepUntil(t + vga.timing().frame / 2);
}

TEST(ReadDacEntry, ReadsRedGreenBlueOfTheEntry) {
  TikaRig r;
  FillDac(r.pc.machine);
  for (int i : {0, 1, 17, 63, 64, 200, 255}) {
    EXPECT_EQ(ReadThroughPorts(r.pc.machine, uint8_t(i)), r.pc.machine.vga.dac()[i]) << i;
  }
}

TEST(SavePalette, TakesEntries0To63) {
  TikaRig r;
  FillDac(r.pc.machine);
  SavePalette(r.t);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(r.t.state.SavedDac[i], r.pc.machine.vga.dac()[i]) << i;
}

TEST(SetBrightness, DividesTheProductBy63AndDropsTheRemainder) {
  struct Case {
    uint8_t saved;
    uint8_t level;
    uint8_t expected;
  };
  // 42 at level 31 is 1302 / 63 = 20.67, giving 20; 37 at level 32 is 1184 / 63 = 18.79, giving
  // 18. The products exceed 255, so they need more than eight bits.
  const std::vector<Case> cases = {{42, 31, 20}, {42, 62, 41}, {21, 2, 0}, {63, 1, 1},
                                   {63, 63, 63}, {42, 63, 42}, {63, 0, 0}, {21, 3, 1},
                                   {1, 62, 0},   {62, 62, 61}, {0, 63, 0}, {37, 32, 18}};
  for (const Case& c : cases) {
    TikaRig r;
    for (int i : {0, 6, 63}) {
      r.pc.machine.vga.SetDacEntry(i, {c.saved, uint8_t(c.saved / 2), 63});
    }
    // The save has to come first, because SetBrightness scales the saved colours and not what the
    // DAC currently holds.
    SavePalette(r.t);
    SetBrightness(r.t, c.level);
    for (int i : {0, 6, 63}) {
      const Rgb6 got = ReadThroughPorts(r.pc.machine, uint8_t(i));
      EXPECT_EQ(got.red, c.expected) << int(c.saved) << " at " << int(c.level);
      EXPECT_EQ(got.green, uint8_t((c.saved / 2) * c.level / 63));
      // Blue was saved as 63, so 63 * level / 63 gives back the level itself.
      EXPECT_EQ(got.blue, c.level);
    }
  }
}

TEST(SetBrightness, FullLevelWritesBackTheSavedValues) {
  TikaRig r;
  FillDac(r.pc.machine);
  const std::array<Rgb6, 64> before = FirstEntries(r.pc.machine);
  SavePalette(r.t);
  // Overwriting the DAC after the save proves that the colours come back from SavedDac.
  for (int i = 0; i < 64; ++i) r.pc.machine.vga.SetDacEntry(i, {5, 5, 5});
  SetBrightness(r.t, 63);
  EXPECT_EQ(FirstEntries(r.pc.machine), before);
}

TEST(SetBrightness, LevelZeroBlacksOutEntries0To63) {
  TikaRig r;
  FillDac(r.pc.machine);
  SavePalette(r.t);
  SetBrightness(r.t, 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(r.pc.machine.vga.dac()[i], kBlack) << i;
}

TEST(SetBrightness, WritesAtTheStartOfTheNextRetrace) {
  TikaRig r;
  pc::Machine& m = r.pc.machine;
  SavePalette(r.t);
  LeaveRetrace(r);
  const Nanos called = r.pc.clock.Now();
  ASSERT_FALSE(m.vga.RetraceAt(called));
  const Nanos retrace = m.vga.NextRetraceEdge(called, true);
  ASSERT_GT(retrace, called);

  // Until the retrace begins the old colours stay.
  std::vector<Rgb6> seen;
  // The probe runs at each wait, so it sees the DAC as it stands before the retrace is reached.
  r.pc.host.SetProbe([&seen](pc::Machine& pm, Nanos) { seen.push_back(pm.vga.dac()[7]); });
  SetBrightness(r.t, 0);
  r.pc.host.SetProbe(nullptr);

  EXPECT_EQ(r.pc.clock.Now(), retrace);
  EXPECT_TRUE(m.vga.RetraceAt(retrace));
  EXPECT_FALSE(m.vga.RetraceAt(retrace - 1));
  // Without a recorded wait the loop below would pass without checking anything.
  ASSERT_FALSE(seen.empty());
  for (const Rgb6& c : seen) EXPECT_EQ(c, DefaultDac()[7]);
  EXPECT_EQ(m.vga.dac()[7], kBlack);
}

// A retrace already running does not count: the call waits for it to end and then for the next
// start, one full frame after the current one began.
TEST(SetBrightness, CalledDuringARetraceWaitsForTheNextOne) {
  TikaRig r;
  pc::Machine& m = r.pc.machine;
  SavePalette(r.t);
  LeaveRetrace(r);
  const Nanos retrace = m.vga.NextRetraceEdge(r.pc.clock.Now(), true);
  r.pc.clock.SleepUntil(retrace + m.vga.timing().retrace / 2);  // inside that retrace
  ASSERT_TRUE(m.vga.RetraceAt(r.pc.clock.Now()));

  SetBrightness(r.t, 10);
  EXPECT_EQ(r.pc.clock.Now(), retrace + m.vga.timing().frame);
}

// This is the position in which the previous SetBrightness returns. Waiting a whole frame from
// here is what makes consecutive fade steps take one frame each.
TEST(SetBrightness, CalledAtTheVeryStartOfARetraceWaitsForTheNextOne) {
  TikaRig r;
  pc::Machine& m = r.pc.machine;
  SavePalette(r.t);
  LeaveRetrace(r);
  const Nanos retrace = m.vga.NextRetraceEdge(r.pc.clock.Now(), true);
  r.pc.clock.SleepUntil(retrace);
  SetBrightness(r.t, 10);
  EXPECT_EQ(r.pc.clock.Now(), retrace + m.vga.timing().frame);
}

// Runs `fade` and records entry 9 at every wait and the time it ends.
struct FadeRecord {
  // Changes of entry 9 only; repeated waits at one colour are stored once.
  std::vector<Rgb6> seen;
  Nanos first_retrace = 0;
  Nanos end = 0;
};

// Starting outside the retrace gives every fade the same phase, so its end can be computed from
// first_retrace. Entry 9 has a default blue of 63, which makes blue equal to the level, so
// dropping repeats cannot merge two levels.
template <typename Fade>
FadeRecord RecordFade(TikaRig& r, Fade fade) {
  FadeRecord rec;
  LeaveRetrace(r);
  rec.first_retrace = r.pc.machine.vga.NextRetraceEdge(r.pc.clock.Now(), true);
  r.pc.host.SetProbe([&rec](pc::Machine& m, Nanos) {
    if (rec.seen.empty() || !(rec.seen.back() == m.vga.dac()[9]))
      rec.seen.push_back(m.vga.dac()[9]);
  });
  fade(r.t);
  // The probe holds a reference to the local record and must be gone before the function returns.
  r.pc.host.SetProbe(nullptr);
  rec.end = r.pc.clock.Now();
  return rec;
}

uint8_t Scaled(uint8_t v, int level) {
  return uint8_t(v * level / 63);
}

TEST(FadeOut, StepsDownFrom63To0OnePerRetrace) {
  TikaRig r;
  SavePalette(r.t);
  const Rgb6 full = DefaultDac()[9];  // (21, 21, 63)
  const FadeRecord rec = RecordFade(r, FadeOut);

  // Levels 63 down to 0 are 64 writes. The first falls on first_retrace, so the last comes 63
  // frames later.
  EXPECT_EQ(rec.end, rec.first_retrace + 63 * r.pc.machine.vga.timing().frame);
  // Seen while waiting: full, then 62 .. 1; 0 is written at the last retrace.
  ASSERT_EQ(rec.seen.size(), 63u);
  // Sample k shows level 63 - k; the last one, k = 62, is level 1, where (21, 21, 63) becomes (0,
  // 0, 1).
  for (int k = 0; k < 63; ++k) {
    const int level = k == 0 ? 63 : 63 - k;
    EXPECT_EQ(rec.seen[k],
              (Rgb6{Scaled(full.red, level), Scaled(full.green, level), Scaled(full.blue, level)}))
        << "level " << level;
  }
  for (int i = 0; i < 64; ++i) EXPECT_EQ(r.pc.machine.vga.dac()[i], kBlack) << i;
}

TEST(FadeIn, StepsUpFrom0To63OnePerRetrace) {
  TikaRig r;
  SavePalette(r.t);
  const Rgb6 full = DefaultDac()[9];
  // Blackened by hand after the save, so the first wait already shows level 0 while SavedDac keeps
  // the full colours.
  for (int i = 0; i < 64; ++i) r.pc.machine.vga.SetDacEntry(i, kBlack);
  const FadeRecord rec = RecordFade(r, FadeIn);

  EXPECT_EQ(rec.end, rec.first_retrace + 63 * r.pc.machine.vga.timing().frame);
  ASSERT_EQ(rec.seen.size(), 63u);  // 0 .. 62; 63 is written at the last retrace
  for (int level = 0; level < 63; ++level) {
    EXPECT_EQ(rec.seen[level],
              (Rgb6{Scaled(full.red, level), Scaled(full.green, level), Scaled(full.blue, level)}))
        << "level " << level;
  }
  EXPECT_EQ(FirstEntries(r.pc.machine), DefaultDac());
}

// Each level is scaled from the saved colours, not from the previous step, so rounding losses do
// not add up and level 63 is exact.
TEST(FadeOut, FollowedByFadeInRestoresTheSavedPaletteExactly) {
  TikaRig r;
  FillDac(r.pc.machine);
  const std::array<Rgb6, 64> saved = FirstEntries(r.pc.machine);
  SavePalette(r.t);
  FadeOut(r.t);
  FadeIn(r.t);
  EXPECT_EQ(FirstEntries(r.pc.machine), saved);
}

TEST(Palette, EntriesAbove63AreNeverTouched) {
  TikaRig r;
  FillDac(r.pc.machine);
  // A copy, so that later writes to the DAC cannot change the values compared against.
  const std::array<Rgb6, 256> before = r.pc.machine.vga.dac();
  SavePalette(r.t);
  FadeOut(r.t);
  SetBrightness(r.t, 31);
  FadeIn(r.t);
  SetupPalette16(r.t);
  SetBrightness(r.t, 0);
  for (int i = 64; i < 256; ++i) EXPECT_EQ(r.pc.machine.vga.dac()[i], before[i]) << i;
}

TEST(SetupPalette16, LoadsTheCalendarColoursAndSavesThem) {
  TikaRig r;
  pc::Machine& m = r.pc.machine;
  tika::StartGraphics(r.t, 0, 0);
  ASSERT_TRUE(r.graph.open());
  // A border other than 0 beforehand, so the check below shows that SetupPalette16 resets it.
  m.vga.set_overscan(5);
  const std::array<Rgb6, 64> before = FirstEntries(m);

  SetupPalette16(r.t);

  for (int k = 0; k < 16; ++k) {
    // The standard VGA setup routes some colours elsewhere, such as colour 6 to DAC entry 20. With
    // register k pointing at entry k, the sixteen colours use exactly entries 0..15.
    EXPECT_EQ(m.vga.palette()[k], k) << "palette register " << k;
    EXPECT_EQ(m.vga.dac()[k], BaseColours[k]) << "DAC " << k;
    EXPECT_EQ(r.t.state.SavedDac[k], BaseColours[k]) << "saved " << k;
  }
  EXPECT_EQ(m.vga.overscan(), 0);
  for (int i = 16; i < 64; ++i) {
    EXPECT_EQ(m.vga.dac()[i], before[i]) << i;
    EXPECT_EQ(r.t.state.SavedDac[i], before[i]) << i;
  }
  // The loop above compares with the table itself; these literals also catch a change in the
  // table.
  EXPECT_EQ(BaseColours[6], (Rgb6{24, 32, 33}));
  EXPECT_EQ(BaseColours[7], (Rgb6{38, 43, 37}));
}

TEST(Palette, BorderStaysBlackThroughEveryFade) {
  TikaRig r;
  tika::StartGraphics(r.t, 0, 0);
  ASSERT_TRUE(r.graph.open());
  SetupPalette16(r.t);
  int checked = 0;
  r.pc.host.SetProbe([&checked](pc::Machine& pm, Nanos) {
    EXPECT_EQ(pm.vga.overscan(), 0);
    // The border shows the DAC entry its register names. Entry 0 is saved as black, and 0 times
    // any level stays 0.
    EXPECT_EQ(pm.vga.dac()[pm.vga.overscan()], kBlack);
    ++checked;
  });
  SetBrightness(r.t, 0);
  FadeIn(r.t);
  FadeOut(r.t);
  r.pc.host.SetProbe(nullptr);
  // One call plus two fades of 64 steps make 129 brightness changes, each with at least one wait.
  EXPECT_GE(checked, 129);
}

}  // namespace
