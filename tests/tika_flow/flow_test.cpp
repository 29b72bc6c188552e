// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of the calendar program on the virtual PC: the start-up exits,
// the palette states from greeting to info box, the year shown, the exit.
#include "tika/flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/pc/fonts.h"
#include "tests/tika_flow/expected_box.h"
#include "tests/tika_flow/run_trace.h"
#include "tika/arithmetic.h"

namespace {

using pc::Nanos;
using testing_support::Ms;
using testing_support::VirtualPc;
using tika_flow_test::Collapse;
using tika_flow_test::DefaultDac;
using tika_flow_test::Describe;
using tika_flow_test::Expected;
using tika_flow_test::FirstEntries;
using tika_flow_test::Levels;
using tika_flow_test::Matches;
using tika_flow_test::Point;
using tika_flow_test::Sample;
using tika_flow_test::State;

constexpr pc::KeyCode kEnter = 0x1C0D;
const std::string kGreeting = "This program does not require Microsoft Windows !!!";
const std::string kOutOfRange = "Jahr liegt nicht zwischen 1901 und 2099 !!!!";
const std::string kNoDriver = "Kein Graphiktreiber vorhanden";

std::string Padded(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}
const std::string kBlankRow(80, ' ');

pc::MachineConfig Config(const std::string& tail, pc::DosDate date = {1995, 3, 5, 0}) {
  pc::MachineConfig c;
  c.command_tail = tail;
  c.date = date;
  c.time = {9, 4, 0, 0};
  return c;
}

// The text screen after a run: the given rows, every other row blank, all
// in the normal attribute 07h.
void ExpectTextScreen(const VirtualPc& v, const std::vector<std::pair<int, std::string>>& rows) {
  for (int row = 1; row <= 25; ++row) {
    std::string want = kBlankRow;
    for (const auto& [r, text] : rows) {
      if (r == row) want = Padded(text);
    }
    EXPECT_EQ(v.RowText(row), want) << "row " << row;
    for (int col = 1; col <= 80; ++col) {
      if (v.Attr(row, col) != 0x07) {
        ADD_FAILURE() << "attribute at row " << row << " column " << col;
        break;
      }
    }
  }
}

// The start-up exits: the greeting fades out, the screen stays in text mode,
// the closing message is written while black and the colours come back.
struct EarlyExit {
  std::vector<Sample> samples;
  int code = -1;
};

EarlyExit RunEarlyExit(VirtualPc& v, void (*entry)(pc::Machine&)) {
  EarlyExit e;
  tika_flow_test::RecordSamples(v, e.samples);
  e.code = v.Run(entry);
  v.host.SetProbe(nullptr);
  return e;
}

void ExpectFadeOutThenBlackMessage(const EarlyExit& e, int message_row, const std::string& text) {
  std::vector<Expected> want;
  Levels(want, 'T', 63, 0);
  std::vector<size_t> first;
  const std::vector<State> seen = Collapse(e.samples, &first);
  ASSERT_TRUE(Matches(seen, want)) << Describe(seen);
  for (const Sample& s : e.samples) {
    EXPECT_EQ(s.bios_mode, 3);
    EXPECT_EQ(s.display_mode, 3);
    EXPECT_TRUE(s.border_black);
  }
  // The greeting is on the screen before the fade begins.
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(e.samples[first[1] - 1].text[1], Padded(kGreeting));
  // Black: the message already stands there.
  if (message_row == 0) return;
  const Sample& black = e.samples[first.back()];
  EXPECT_EQ(black.text[message_row - 1], Padded(text));
  for (size_t i = 0; i < first.back(); ++i) {
    EXPECT_EQ(e.samples[i].text[message_row - 1], kBlankRow);
  }
}

void RunWith2100(pc::Machine& m) {
  tika::TikaMain(m);
}

TEST(TikaRun, YearOutOfRangeShowsTheMessageInTextModeAndEndsWithZero) {
  VirtualPc v(Config("2100"));
  const EarlyExit e = RunEarlyExit(v, RunWith2100);
  EXPECT_EQ(e.code, 0);
  ExpectTextScreen(v, {{2, kGreeting}, {5, kOutOfRange}});
  EXPECT_EQ(v.CursorRow(), 7);
  EXPECT_EQ(v.CursorCol(), 1);
  EXPECT_EQ(FirstEntries(v.machine), DefaultDac());
  ExpectFadeOutThenBlackMessage(e, 5, kOutOfRange);
  // The greeting stands for 500 ms at full brightness.
  bool greeting_wait = false;
  for (const Sample& s : e.samples) {
    if (s.until - s.at == Ms(500) && s.dac == DefaultDac() && s.text[1] == Padded(kGreeting)) {
      greeting_wait = true;
    }
  }
  EXPECT_TRUE(greeting_wait);
}

TEST(TikaRun, UnconvertibleArgumentIsRejectedLikeAnOutOfRangeYear) {
  for (const char* tail : {" 2000x", " 0", " 1900", " -1996", " 67532", " $"}) {
    VirtualPc v(Config(tail));
    EXPECT_EQ(v.Run(tika::TikaMain), 0) << tail;
    EXPECT_EQ(v.RowText(5), Padded(kOutOfRange)) << tail;
    EXPECT_EQ(v.machine.memory.Bda8(pc::bda::kVideoMode), 3) << tail;
  }
}

void RunWithoutEgaVgaDriver(pc::Machine& m) {
  static constexpr std::array<uint8_t, 8> kNotADriver{'N', 'O', 'T', 'A', 'D', 'R', 'V', 0};
  const std::array<tika::DriverImage, 5> drivers = {gfx::kAttDriver, gfx::kCgaDriver, kNotADriver,
                                                    gfx::kHercDriver, gfx::kPc3270Driver};
  tika::RunTika(m, drivers);
}

TEST(TikaRun, MissingDriverShowsTheMessageAndEndsWithZero) {
  VirtualPc v(Config("1996"));
  const EarlyExit e = RunEarlyExit(v, RunWithoutEgaVgaDriver);
  EXPECT_EQ(e.code, 0);
  ExpectTextScreen(v, {{2, kGreeting}, {4, kNoDriver}});
  EXPECT_EQ(v.CursorRow(), 5);
  EXPECT_EQ(v.CursorCol(), 1);
  EXPECT_EQ(FirstEntries(v.machine), DefaultDac());
  // The colours come back before the message is written.
  ExpectFadeOutThenBlackMessage(e, 0, "");
  EXPECT_EQ(e.samples.back().text[3], kBlankRow);
}

TEST(StartGraphics, StopsRegisteringAtTheFirstRejectedDriver) {
  tika_flow_test::TikaRig r;
  static constexpr std::array<uint8_t, 3> kJunk{1, 2, 3};
  const std::array<tika::DriverImage, 5> drivers = {gfx::kAttDriver, gfx::kCgaDriver, kJunk,
                                                    gfx::kHercDriver, gfx::kPc3270Driver};
  int code = -1;
  try {
    tika::StartGraphics(r.t, 0, 0, drivers);
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(r.graph.registered(gfx::kAtt400));
  EXPECT_TRUE(r.graph.registered(gfx::kCga));
  EXPECT_FALSE(r.graph.registered(gfx::kHercMono));
  EXPECT_FALSE(r.graph.registered(gfx::kPc3270));
  EXPECT_FALSE(r.graph.open());
  EXPECT_EQ(r.pc.RowText(1), Padded(kNoDriver));
}

TEST(StartGraphics, OpensMode12hWithAllFiveDrivers) {
  tika_flow_test::TikaRig r;
  tika::StartGraphics(r.t, 0, 0);
  EXPECT_TRUE(r.graph.open());
  for (int d : {gfx::kAtt400, gfx::kCga, gfx::kEgaVga, gfx::kHercMono, gfx::kPc3270}) {
    EXPECT_TRUE(r.graph.registered(d)) << d;
  }
  EXPECT_EQ(r.pc.machine.memory.Bda8(pc::bda::kVideoMode), 0x12);
}

TEST(TikaRun, GraphicsThatCannotStartEndWithOneAndNoMessage) {
  pc::MachineConfig config = Config("");
  config.has_vga = false;
  VirtualPc v(config);
  const EarlyExit e = RunEarlyExit(v, tika::TikaMain);
  EXPECT_EQ(e.code, 1);
  ExpectTextScreen(v, {{2, kGreeting}});
  EXPECT_EQ(v.CursorRow(), 4);
  EXPECT_EQ(v.CursorCol(), 1);
  EXPECT_EQ(FirstEntries(v.machine), DefaultDac());
  ExpectFadeOutThenBlackMessage(e, 0, "");
}

// Pixels of the calendar screen watched at every wait.
const std::vector<Point> kWatched = {
    {0, 0},      // screen frame, top left: 8
    {639, 479},  // screen frame, bottom right: 15
    {10, 470},   // background: 6
    {145, 10},   // header face: 7
    {35, 65},    // January panel face: 7
    {600, 8},    // clock panel face: 7 once drawn, background before
};
enum WatchedIndex { kFrameTopLeft, kFrameBottomRight, kBackground, kHeader, kPanel, kClock };

// The normal run, once for all tests below: no argument on Sunday 5 March
// 1995, Enter at 5 s; the calendar screen is kept at 4 s.
class NormalRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new Run;
    Run& r = *run_;
    r.pc = std::make_unique<VirtualPc>(Config(""));
    tika_flow_test::RecordSamples(*r.pc, r.samples, kWatched);
    r.pc->host.AddAction(Ms(4000), [&r](pc::Machine& m) {
      r.mode_at_4s = m.vga.display().number;
      r.calendar = m.vga.vram();
    });
    r.pc->host.AddKey(Ms(5000), kEnter);
    r.code = r.pc->Run(tika::TikaMain);
    r.pc->host.SetProbe(nullptr);
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }

  struct Run {
    std::unique_ptr<VirtualPc> pc;
    std::vector<Sample> samples;
    std::vector<uint8_t> calendar;
    uint8_t mode_at_4s = 0;
    int code = -1;
  };
  static Run* run_;
};
NormalRun::Run* NormalRun::run_ = nullptr;

TEST_F(NormalRun, EndsWithZeroAndLeavesTheKeyInTheBuffer) {
  EXPECT_EQ(run_->code, 0);
  ASSERT_TRUE(run_->pc->machine.keyboard.HasKey());
  EXPECT_EQ(run_->pc->machine.keyboard.Count(), 1);
  EXPECT_EQ(run_->pc->machine.keyboard.Peek(), kEnter);
}

TEST_F(NormalRun, PaletteGoesThroughBlackBetweenEveryScreen) {
  std::vector<Expected> want;
  Levels(want, 'T', 63, 1);            // greeting, fading out
  want.push_back({{'T', 0}, true});    // black text screen
  want.push_back({{'G', -1}, true});   // the graphics mode's own colours
  want.push_back({{'G', 63}, false});  // the calendar's colours, set at full brightness
  Levels(want, 'G', 0, 63);            // drawn while black, faded in, running
  Levels(want, 'G', 62, 1);            // the key: fading out
  want.push_back({{'G', 0}, true});
  want.push_back({{'T', 63}, false});  // text mode at full brightness
  Levels(want, 'T', 0, 62);            // box written while black, fading in
  const std::vector<State> seen = Collapse(run_->samples);
  EXPECT_TRUE(Matches(seen, want)) << Describe(seen);
  EXPECT_EQ(FirstEntries(run_->pc->machine), DefaultDac());
}

TEST_F(NormalRun, BorderIsBlackAndTheBiosModeMatchesTheScreenAtEveryWait) {
  for (const Sample& s : run_->samples) {
    EXPECT_TRUE(s.border_black) << s.at;
    EXPECT_TRUE(s.display_mode == 3 || s.display_mode == 0x12) << int(s.display_mode);
    EXPECT_EQ(s.bios_mode, s.display_mode) << s.at;
  }
}

TEST_F(NormalRun, CalendarIsDrawnWhileBlackAndUnchangedWhileItFadesIn) {
  std::vector<size_t> first;
  const std::vector<State> seen = Collapse(run_->samples, &first);
  size_t full_colours = seen.size(), black = seen.size();
  for (size_t k = 0; k < seen.size(); ++k) {
    if (seen[k].mode == 'G' && seen[k].level == 63 && full_colours == seen.size()) full_colours = k;
    if (seen[k].mode == 'G' && seen[k].level == 0 && black == seen.size()) black = k;
  }
  ASSERT_LT(full_colours, black);
  ASSERT_LT(black + 63, seen.size());

  // Before drawing: the cleared screen.
  const std::vector<uint8_t> cleared(640 * 480, 0);
  for (size_t i = first[full_colours]; i < first[black]; ++i) {
    EXPECT_EQ(run_->samples[i].screen, tika_flow_test::Fingerprint(cleared.data(), cleared.size()));
  }
  // From black to full brightness: the finished calendar, and nothing drawn.
  const size_t begin = first[black], end = first[black + 63];
  const uint64_t drawn = run_->samples[begin].screen;
  for (size_t i = begin; i < end; ++i) {
    const Sample& s = run_->samples[i];
    EXPECT_EQ(s.screen, drawn) << "sample " << i;
    EXPECT_EQ(s.pixels[kFrameTopLeft], 8);
    EXPECT_EQ(s.pixels[kFrameBottomRight], 15);
    EXPECT_EQ(s.pixels[kBackground], 6);
    EXPECT_EQ(s.pixels[kHeader], 7);
    EXPECT_EQ(s.pixels[kPanel], 7);
    EXPECT_EQ(s.pixels[kClock], 6) << "the clock is first drawn in the main loop";
  }
  // The first pass adds only the clock panel (and puts the figure where the
  // corner decoration already put the same picture).
  ASSERT_LT(end, run_->samples.size());
  EXPECT_NE(run_->samples[end].screen, drawn);
  EXPECT_EQ(run_->samples[end].screen_outside_clock, run_->samples[begin].screen_outside_clock);
}

TEST_F(NormalRun, MainLoopPassesEvery300MsFromTheEndOfTheFadeInToTheKey) {
  std::vector<size_t> first;
  const std::vector<State> seen = Collapse(run_->samples, &first);
  // The first pass begins right after the fade-in: the first wait at full
  // brightness after the black screen.
  size_t black = seen.size();
  for (size_t k = 0; k < seen.size() && black == seen.size(); ++k) {
    if (seen[k].mode == 'G' && seen[k].level == 0) black = k;
  }
  ASSERT_LT(black + 63, seen.size());
  const size_t loop = first[black + 63];

  std::vector<Nanos> passes;
  for (size_t i = 0; i < run_->samples.size(); ++i) {
    const Sample& s = run_->samples[i];
    if (s.until - s.at != Ms(300)) continue;
    if (passes.empty()) {
      EXPECT_EQ(i, loop);
    }
    passes.push_back(s.at);
    EXPECT_EQ(s.display_mode, 0x12);
    EXPECT_EQ(s.dac, tika_flow_test::CalendarDac());
    EXPECT_EQ(s.pixels[kClock], 7) << "the clock is drawn in the first pass";
  }
  ASSERT_FALSE(passes.empty());
  for (size_t k = 1; k < passes.size(); ++k) EXPECT_EQ(passes[k] - passes[k - 1], Ms(300));
  // Passes begin while no key is waiting: the last one before 5 s.
  const Nanos key = Ms(5000);
  EXPECT_LT(passes.back(), key);
  EXPECT_GE(passes.back() + Ms(300), key);
}

// The 8x8 glyphs of `text` at (x, y) in `colour` over a field of `ground`.
void ExpectText(const std::vector<uint8_t>& screen, int x, int y, const std::string& text,
                uint8_t colour, uint8_t ground) {
  for (size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = pc::kFont8x8[uint8_t(text[i]) * 8 + row];
      for (int col = 0; col < 8; ++col) {
        const int px = x + int(i) * 8 + col, py = y + row;
        const uint8_t want = (bits & (0x80 >> col)) ? colour : ground;
        if (screen[py * 640 + px] != want) {
          ADD_FAILURE() << "'" << text[i] << "' at (" << px << ", " << py << ")";
          return;
        }
      }
    }
  }
}

TEST_F(NormalRun, ShowsTheCurrentYearWithTodayMarked) {
  ASSERT_EQ(run_->mode_at_4s, 0x12);
  const std::vector<uint8_t>& s = run_->calendar;
  ExpectText(s, 300, 14, "1995", 0, 7);
  // 5 March 1995 is a Sunday, first cell of the second week row of the March
  // panel (origin 430, 70): the red frame around x 438..453, y 106..113.
  const auto at = [&s](int x, int y) { return s[y * 640 + x]; };
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{434, 104},
                                                             {456, 104},
                                                             {434, 114},
                                                             {456, 114},
                                                             {445, 104},
                                                             {445, 114},
                                                             {433, 103},
                                                             {457, 103},
                                                             {433, 115},
                                                             {457, 115},
                                                             {433, 109},
                                                             {457, 109}}) {
    EXPECT_EQ(at(x, y), 4) << x << ", " << y;
  }
}

TEST_F(NormalRun, ScreenFrameAndErasedPictureArea) {
  ASSERT_EQ(run_->mode_at_4s, 0x12);
  const std::vector<uint8_t>& s = run_->calendar;
  const auto at = [&s](int x, int y) { return int(s[y * 640 + x]); };
  // Dark grey top and left edges; the white bottom and right edges drawn last.
  for (int x = 0; x <= 638; ++x) EXPECT_EQ(at(x, 0), 8) << "top " << x;
  for (int y = 0; y <= 478; ++y) EXPECT_EQ(at(0, y), 8) << "left " << y;
  for (int x = 0; x <= 639; ++x) EXPECT_EQ(at(x, 479), 15) << "bottom " << x;
  for (int y = 0; y <= 479; ++y) EXPECT_EQ(at(639, y), 15) << "right " << y;
  // The working copies of the figure are gone: background between the
  // walking figure (x < 63 after a few passes), the header and the panels.
  int stray = 0;
  for (int y = 40; y <= 61; ++y) {
    for (int x = 63; x <= 240; ++x) {
      const bool header = x >= 140 && x <= 490 && y <= 46;
      if (!header) stray += at(x, y) != 6;
    }
  }
  EXPECT_EQ(stray, 0);
}

TEST_F(NormalRun, LeavesTheInfoBoxInBlueWithTheCursorBelowIt) {
  const VirtualPc& v = *run_->pc;
  const auto rows = tika_flow_test::ExpectedBoxRows();
  EXPECT_EQ(v.machine.memory.Bda8(pc::bda::kVideoMode), 3);
  EXPECT_EQ(v.RowText(1), kBlankRow);
  for (int row = 2; row <= 10; ++row) {
    EXPECT_EQ(v.RowText(row), rows[row - 2] + "  ") << "row " << row;
  }
  for (int row = 11; row <= 25; ++row) EXPECT_EQ(v.RowText(row), kBlankRow) << "row " << row;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const uint8_t want = (row >= 2 && row <= 10 && col <= 78) ? 0x1F : 0x07;
      if (v.Attr(row, col) != want) {
        ADD_FAILURE() << "attribute " << int(v.Attr(row, col)) << " at row " << row << " column "
                      << col;
        return;
      }
    }
  }
  EXPECT_EQ(v.CursorRow(), 12);
  EXPECT_EQ(v.CursorCol(), 1);
}

TEST(TikaRun, ArgumentYearIsShownWithoutTodayMarked) {
  VirtualPc v(Config(" 96"));
  std::vector<uint8_t> screen;
  v.host.AddAction(Ms(4000), [&screen](pc::Machine& m) { screen = m.vga.vram(); });
  v.host.AddKey(Ms(4500), kEnter);
  EXPECT_EQ(v.Run(tika::TikaMain), 0);
  ASSERT_EQ(screen.size(), 640u * 480u);
  ExpectText(screen, 300, 14, "1996", 0, 7);
  // No red frame anywhere in the month panels.
  int red = 0;
  for (int y = 62; y <= 470; ++y) {
    for (int x = 30; x <= 606; ++x) red += screen[y * 640 + x] == 4;
  }
  EXPECT_EQ(red, 0);
}

TEST(TikaRun, TodayComesFromTheSystemDate) {
  // Friday, 17 November 1995.
  VirtualPc v(Config("", {1995, 11, 17, 5}));
  std::vector<uint8_t> screen;
  v.host.AddAction(Ms(4000), [&screen](pc::Machine& m) { screen = m.vga.vram(); });
  v.host.AddKey(Ms(4500), kEnter);
  EXPECT_EQ(v.Run(tika::TikaMain), 0);
  ASSERT_EQ(screen.size(), 640u * 480u);
  ExpectText(screen, 300, 14, "1995", 0, 7);
  // 30 characters centred in 40 places: five blanks on each side.
  ExpectText(screen, 150, 34, "     Freitag, der 17. November 1995     ", 0, 7);
  // 1 November 1995 is a Wednesday, so the 17th is the sixth cell (position
  // 16) of the third week row of the November panel (origin 230, 382).
  const auto at = [&screen](int x, int y) { return screen[y * 640 + x]; };
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {354, 426}, {376, 426}, {354, 436}, {376, 436}, {353, 425}, {377, 437}}) {
    EXPECT_EQ(at(x, y), 4) << x << ", " << y;
  }
}

TEST(TikaRun, HexadecimalArgumentSelectsTheYear) {
  VirtualPc v(Config("$7D0"));
  std::vector<uint8_t> screen;
  v.host.AddAction(Ms(4000), [&screen](pc::Machine& m) { screen = m.vga.vram(); });
  v.host.AddKey(Ms(4500), kEnter);
  EXPECT_EQ(v.Run(tika::TikaMain), 0);
  ASSERT_EQ(screen.size(), 640u * 480u);
  ExpectText(screen, 300, 14, "2000", 0, 7);
}

TEST(TikaRun, KeyDuringTheGreetingGoesStraightFromFadeInToTheInfoBox) {
  VirtualPc v(Config(""));
  std::vector<Sample> samples;
  tika_flow_test::RecordSamples(v, samples, kWatched);
  v.host.AddKey(Ms(100), kEnter);
  EXPECT_EQ(v.Run(tika::TikaMain), 0);
  v.host.SetProbe(nullptr);

  EXPECT_EQ(v.machine.keyboard.Count(), 1);
  EXPECT_EQ(v.machine.keyboard.Peek(), kEnter);
  std::vector<Expected> want;
  Levels(want, 'T', 63, 1);
  want.push_back({{'T', 0}, true});
  want.push_back({{'G', -1}, true});
  want.push_back({{'G', 63}, false});
  Levels(want, 'G', 0, 63);
  Levels(want, 'G', 62, 1);
  want.push_back({{'G', 0}, true});
  want.push_back({{'T', 63}, false});
  Levels(want, 'T', 0, 62);
  const std::vector<State> seen = Collapse(samples);
  EXPECT_TRUE(Matches(seen, want)) << Describe(seen);
  for (const Sample& s : samples) {
    EXPECT_NE(s.until - s.at, Ms(300)) << "no pass of the main loop";
    // Once the background is painted, the clock panel never covers it.
    if (s.display_mode == 0x12 && s.pixels[kBackground] == 6) {
      EXPECT_EQ(s.pixels[kClock], 6) << "the clock panel is never drawn";
    }
  }
  EXPECT_EQ(v.RowText(2), tika_flow_test::ExpectedBoxRows()[0] + "  ");
}

}  // namespace
