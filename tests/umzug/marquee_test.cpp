// SPDX-License-Identifier: GPL-2.0-or-later
// The marquee on its own: mode switch, font, the band frame by frame, the pace
// and when it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/text_console.h"
#include "platform/pc/fonts.h"
#include "platform/pc/interrupts.h"
#include "tests/support/virtual_pc.h"
#include "tests/umzug/band_model.h"
#include "umzug/umzug.h"

namespace {

using notice_test::CaptureScreen;
using notice_test::CompareWithModel;
using notice_test::kFrame;
using notice_test::kRetrace;
using testing_support::Ms;
using testing_support::VirtualPc;

constexpr pc::KeyCode kKeyA = 0x1E61;

// A machine in mode 13h with the font located, ready for RunMarquee.
struct MarqueeRig {
  VirtualPc pc;
  con::TextConsole console{pc.machine};
  umzug::Umzug u{pc.machine, console, {}};
  pc::Nanos start = 0;  // when the mode was set: the frames count from here

  MarqueeRig() {
    pc.host.SetTimeLimit(Ms(60'000));
    start = pc.machine.clock.Now();
    umzug::SetVideoMode(u, 0x13);
    umzug::LoadRomFont(u);
  }
  void SetMessage(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) u.state.MessageText[i] = uint8_t(text[i]);
    u.state.MessageLength = uint16_t(text.size());
  }
  // A key arriving halfway through displayed frame f (counted from 0).
  void KeyInFrame(int f, pc::KeyCode code = kKeyA) {
    pc.host.AddKey(start + pc::Nanos(f) * kFrame + kFrame / 2, code);
  }
  pc::Nanos Now() const { return pc.machine.clock.Now(); }
  // A font of our own in program memory: blank glyphs, except '#' with every
  // pixel set.
  notice_test::GlyphTable UseSolidFont() {
    notice_test::GlyphTable font{};
    for (int g = 0; g < 8; ++g) font[std::size_t('#' * 8 + g)] = 0xFF;
    for (std::size_t i = 0; i < font.size(); ++i) {
      pc.machine.memory.Write8({pc::kProgramDataSegment, uint16_t(i)}, font[i]);
    }
    u.state.RomFont = {pc::kProgramDataSegment, 0};
    return font;
  }
};

TEST(SetVideoMode, SwitchesToMode13WithABlackScreen) {
  VirtualPc pc;
  con::TextConsole console(pc.machine);
  umzug::Umzug u{pc.machine, console, {}};
  pc.machine.memory.Write8({pc::kGraphicsSegment, 12345}, 7);
  umzug::SetVideoMode(u, 0x13);
  EXPECT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), 0x13);
  EXPECT_EQ(pc.machine.vga.display().kind, pc::DisplayKind::kLinear256);
  EXPECT_EQ(pc.machine.memory.Read8({pc::kGraphicsSegment, 12345}), 0);
  // The stripes' colours as the mode set loads them.
  EXPECT_EQ(pc.machine.vga.dac()[0], (pc::Rgb6{0, 0, 0}));
  EXPECT_EQ(pc.machine.vga.dac()[1], (pc::Rgb6{0, 0, 42}));
  EXPECT_EQ(pc.machine.vga.dac()[3], (pc::Rgb6{0, 42, 42}));
  EXPECT_EQ(pc.machine.vga.dac()[9], (pc::Rgb6{21, 21, 63}));
}

TEST(LoadRomFont, StoresTheTableThatTheBiosReturns) {
  MarqueeRig rig;
  pc::Registers r;
  r.ax = 0x1130;
  r.bx = 0x0300;
  pc::Int10(rig.pc.machine, r);
  EXPECT_EQ(rig.u.state.RomFont, (pc::FarPtr{r.es, r.bp}));
  // Every code's glyph, 80h..FFh included, lies at RomFont + code * 8.
  for (int code : {0x41, 0x4D, 0x84, 0xF9}) {
    for (int g = 0; g < 8; ++g) {
      const pc::FarPtr at{rig.u.state.RomFont.segment,
                          uint16_t(rig.u.state.RomFont.offset + code * 8 + g)};
      EXPECT_EQ(rig.pc.machine.memory.Read8(at), pc::kFont8x8[std::size_t(code * 8 + g)])
          << "code " << code << " row " << g;
    }
  }
}

TEST(StripeColours, AreTheSixteenStepColours) {
  const std::array<uint8_t, 16> want{1, 9, 1, 9, 9, 3, 9, 3, 3, 9, 3, 9, 9, 1, 9, 1};
  EXPECT_EQ(umzug::StripeColours, want);
}

TEST(RunMarquee, AKeyWaitingAtTheStartEndsItAfterOneLetter) {
  MarqueeRig rig;
  rig.SetMessage("MW");
  rig.pc.machine.keyboard.Press(kKeyA);
  umzug::RunMarquee(rig.u);

  // The letter alone, its 8 columns at x 302..317, the rest of the screen black.
  const auto screen = CaptureScreen(rig.pc.machine.memory);
  EXPECT_EQ(CompareWithModel(screen, "MW", 8, 8), "");
  int lit = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (screen[std::size_t(y * 320 + x)] == 0) continue;
      ++lit;
      EXPECT_TRUE(x >= 302 && x <= 317 && y >= 92 && y <= 108) << x << "," << y;
    }
  }
  EXPECT_GT(lit, 0);
  // 'M' has its leftmost column set in glyph row 0: rows 92 and 93 in colour 1.
  ASSERT_NE(pc::kFont8x8['M' * 8] & 0x80, 0);
  EXPECT_EQ(rig.pc.Pixel13(302, 92), 1);
  EXPECT_EQ(rig.pc.Pixel13(303, 93), 1);
  // The key is still waiting.
  EXPECT_TRUE(rig.console.KeyWaiting());
  EXPECT_EQ(rig.pc.machine.keyboard.Peek(), kKeyA);
  EXPECT_EQ(rig.Now(), rig.start + 7 * kFrame + kRetrace);
}

TEST(RunMarquee, OneGlyphColumnIsSeventeenRowsInTheStripeColours) {
  MarqueeRig rig;
  rig.UseSolidFont();
  rig.SetMessage("#");
  rig.pc.machine.keyboard.Press(kKeyA);
  umzug::RunMarquee(rig.u);

  const uint8_t want[17] = {1, 1, 9, 1, 9, 9, 3, 9, 3, 3, 9, 3, 9, 9, 1, 9, 1};
  for (int x = 302; x <= 317; ++x) {
    for (int y = 92; y <= 108; ++y) EXPECT_EQ(rig.pc.Pixel13(x, y), want[y - 92]) << x << "," << y;
    EXPECT_EQ(rig.pc.Pixel13(x, 91), 0);
    for (int y = 109; y <= 123; ++y) EXPECT_EQ(rig.pc.Pixel13(x, y), 0) << x << "," << y;
  }
  for (int y = 92; y <= 108; ++y) {
    EXPECT_EQ(rig.pc.Pixel13(301, y), 0);
    EXPECT_EQ(rig.pc.Pixel13(318, y), 0);
    EXPECT_EQ(rig.pc.Pixel13(319, y), 0);
  }
}

TEST(RunMarquee, GlyphOffsetsStayWithinTheFontSegment) {
  MarqueeRig rig;
  // RomFont near the end of its segment: 'A' * 8 = 208h wraps to offset 1F8h.
  const pc::FarPtr font{0x1000, 0xFFF0};
  const uint8_t glyph[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  for (int g = 0; g < 8; ++g) {
    rig.pc.machine.memory.Write8({0x1000, uint16_t(0x01F8 + g)}, glyph[g]);
    rig.pc.machine.memory.Write8({0x2000, uint16_t(0x01F8 + g)}, 0xFF);  // 0x1000:0xFFF0 + 208h
  }
  rig.u.state.RomFont = font;
  rig.SetMessage("A");
  rig.pc.machine.keyboard.Press(kKeyA);
  umzug::RunMarquee(rig.u);
  // A diagonal: glyph row g lit only in column g, at x = 302 + 2g.
  EXPECT_EQ(rig.pc.Pixel13(302, 92), 1);
  EXPECT_EQ(rig.pc.Pixel13(304, 92), 0);
  EXPECT_EQ(rig.pc.Pixel13(304, 95), 1);
  EXPECT_EQ(rig.pc.Pixel13(316, 108), 1);
  EXPECT_EQ(rig.pc.Pixel13(302, 108), 0);
}

TEST(RunMarquee, DrawsUmlautAndBulletFromTheTableAtCodeTimesEight) {
  MarqueeRig rig;
  int set_bits = 0;
  for (int g = 0; g < 8; ++g) set_bits += pc::kFont8x8[0x84 * 8 + g] + pc::kFont8x8[0xF9 * 8 + g];
  ASSERT_GT(set_bits, 0);
  rig.SetMessage("\x84\xF9");
  rig.KeyInFrame(10);
  umzug::RunMarquee(rig.u);
  EXPECT_EQ(CompareWithModel(CaptureScreen(rig.pc.machine.memory), "\x84\xF9", 16, 16), "");
}

// Each displayed frame draws one glyph column at x 318..319, waits for the
// retrace to begin and to end, then moves the band: checked at every wait.
TEST(RunMarquee, OneGlyphColumnPerFrameMovedAfterTheRetrace) {
  MarqueeRig rig;
  const std::string message = "Hi\x84 ";
  rig.SetMessage(message);
  std::vector<pc::Nanos> waits;
  std::string mismatches;
  rig.pc.host.SetProbe([&](pc::Machine& m, pc::Nanos until) {
    waits.push_back(until);
    // A wait for the retrace to begin (until = start + n frames) or to end
    // (start + n frames + retrace): columns 0..n drawn, n moves made.
    const pc::Nanos since = until - rig.start;
    const int n = int(since / kFrame);
    const std::string diff = CompareWithModel(CaptureScreen(m.memory), message, n + 1, n);
    if (!diff.empty() && mismatches.size() < 2000) {
      mismatches += "wait " + std::to_string(waits.size()) + ": " + diff + "\n";
    }
  });
  rig.KeyInFrame(20);  // in the third letter: it ends after 24 frames
  umzug::RunMarquee(rig.u);
  EXPECT_EQ(mismatches, "");

  // The waits: the end of frame 0's retrace, then for each later frame n its
  // start and the end of its retrace; 8 frames per letter.
  std::vector<pc::Nanos> want{rig.start + kRetrace};
  for (int n = 1; n < 24; ++n) {
    want.push_back(rig.start + pc::Nanos(n) * kFrame);
    want.push_back(rig.start + pc::Nanos(n) * kFrame + kRetrace);
  }
  EXPECT_EQ(waits, want);
  EXPECT_EQ(rig.Now(), rig.start + 23 * kFrame + kRetrace);
  EXPECT_EQ(CompareWithModel(CaptureScreen(rig.pc.machine.memory), message, 24, 24), "");
  // 70.09 frames per second: 140 pixels per second.
  EXPECT_NEAR(1e9 / double(kFrame), 70.09, 0.005);
}

// The key is tested once per letter, after its eighth column: a key arriving
// in frame f ends the marquee after the letter in which the test first sees it.
struct KeyCase {
  int frame;    // the key arrives halfway through this frame
  int letters;  // letters drawn when the marquee returns
};
class KeyDuringMarquee : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDuringMarquee, LetsTheLetterFinish) {
  const KeyCase k = GetParam();
  MarqueeRig rig;
  const std::string message = "ABCDEFG";
  rig.SetMessage(message);
  rig.KeyInFrame(k.frame);
  umzug::RunMarquee(rig.u);
  const int frames = 8 * k.letters;
  EXPECT_EQ(rig.Now(), rig.start + pc::Nanos(frames - 1) * kFrame + kRetrace);
  EXPECT_EQ(CompareWithModel(CaptureScreen(rig.pc.machine.memory), message, frames, frames), "");
  EXPECT_TRUE(rig.console.KeyWaiting());
}

// Frames 0..7 are the first letter, tested at the end of frame 7's retrace:
// a key in frames 0..6 is seen there, one in frame 7 only after letter 2.
INSTANTIATE_TEST_SUITE_P(Frames, KeyDuringMarquee,
                         ::testing::Values(KeyCase{0, 1}, KeyCase{1, 1}, KeyCase{3, 1},
                                           KeyCase{6, 1}, KeyCase{7, 2}, KeyCase{8, 2},
                                           KeyCase{12, 2}, KeyCase{14, 2}, KeyCase{15, 3},
                                           KeyCase{22, 3}, KeyCase{23, 4}));

TEST(RunMarquee, AnExtendedKeyEndsItLikeAnyOther) {
  MarqueeRig rig;
  rig.SetMessage("xy");
  rig.KeyInFrame(2, 0x4800);  // cursor up: no character code
  umzug::RunMarquee(rig.u);
  EXPECT_EQ(rig.Now(), rig.start + 7 * kFrame + kRetrace);
  EXPECT_EQ(rig.pc.machine.keyboard.Peek(), 0x4800);
}

TEST(RunMarquee, WrapsAroundToPositionOne) {
  MarqueeRig rig;
  const std::string message = "XO";
  rig.SetMessage(message);
  rig.KeyInFrame(38);  // letters X O X O X
  umzug::RunMarquee(rig.u);
  const auto screen = CaptureScreen(rig.pc.machine.memory);
  EXPECT_EQ(CompareWithModel(screen, "XOXOX", 40, 40), "");
  // The last letter is position 1 again: X at x 302..317, O before it.
  const auto& font = pc::kFont8x8;
  for (int g = 0; g < 8; ++g) {
    for (int c = 0; c < 8; ++c) {
      const int y = 93 + 2 * g;
      const uint8_t set_x = (font['X' * 8 + g] >> (7 - c)) & 1;
      const uint8_t set_o = (font['O' * 8 + g] >> (7 - c)) & 1;
      EXPECT_EQ(screen[std::size_t(y * 320 + 302 + 2 * c)] != 0, set_x != 0) << g << "," << c;
      EXPECT_EQ(screen[std::size_t(y * 320 + 286 + 2 * c)] != 0, set_o != 0) << g << "," << c;
    }
  }
}

// A blank (and any column without set bits) writes black; the band's left
// edge drops off, and pixels from x 0..1 of a row are carried to x 318..319 of
// the row above until the next column overwrites them.
TEST(RunMarquee, CarriesTheLeftEdgeIntoTheRowAboveAndOverwritesIt) {
  MarqueeRig rig;
  const auto font = rig.UseSolidFont();
  // 20 letters fill the band; the 21st, a blank, pushes the first letter out.
  const std::string message = "#" + std::string(20, ' ');
  rig.SetMessage(message);
  std::vector<uint8_t> at_last_wait;
  pc::Nanos last_until = 0;
  rig.pc.host.SetProbe([&](pc::Machine& m, pc::Nanos until) {
    if (until == rig.start + 160 * kFrame) at_last_wait = CaptureScreen(m.memory);
    last_until = until;
  });
  rig.KeyInFrame(159);  // ends after letter 21, frames 160..167: 168 moves
  umzug::RunMarquee(rig.u);
  EXPECT_EQ(last_until, rig.start + 167 * kFrame + kRetrace);

  // At frame 160's wait: 160 moves made, the '#' at x 0..15 except its
  // column 0, which has left the screen (x -2..-1); column 1 at x 0..1.
  ASSERT_FALSE(at_last_wait.empty());
  EXPECT_EQ(CompareWithModel(at_last_wait, message, 161, 160, font), "");
  for (int y = 92; y <= 108; ++y) {
    EXPECT_NE(at_last_wait[std::size_t(y * 320 + 0)], 0) << y;
    EXPECT_EQ(at_last_wait[std::size_t(y * 320 + 318)], 0) << y;  // the blank, overwriting
  }
  // At the end, 168 moves: the '#' is gone; the last move carried x 0..1 of
  // rows 93..108 (the blank's column, black) to the row above.
  const auto end = CaptureScreen(rig.pc.machine.memory);
  EXPECT_EQ(CompareWithModel(end, message, 168, 168, font), "");
  EXPECT_EQ(std::count_if(end.begin(), end.end(), [](uint8_t v) { return v != 0; }), 0);
}

TEST(RunMarquee, TheCarriedEdgeStaysVisibleWhenTheMarqueeReturns) {
  MarqueeRig rig;
  const auto font = rig.UseSolidFont();
  const std::string message = "#" + std::string(19, ' ');
  rig.SetMessage(message);
  // 20 letters: 160 moves; before the last move, the '#' column 0 was at x 0..1.
  rig.KeyInFrame(155);
  umzug::RunMarquee(rig.u);
  const auto end = CaptureScreen(rig.pc.machine.memory);
  EXPECT_EQ(CompareWithModel(end, message, 160, 160, font), "");
  // Rows 92..107 at x 318..319 show the stripes of rows 93..108; row 108 is black.
  const uint8_t want[17] = {1, 9, 1, 9, 9, 3, 9, 3, 3, 9, 3, 9, 9, 1, 9, 1, 0};
  for (int y = 92; y <= 108; ++y) {
    EXPECT_EQ(end[std::size_t(y * 320 + 318)], want[y - 92]) << y;
    EXPECT_EQ(end[std::size_t(y * 320 + 319)], want[y - 92]) << y;
  }
  // Rows 92 and 93 always show the same pixels, except at the carried edge.
  for (int x = 0; x < 318; ++x)
    EXPECT_EQ(end[std::size_t(92 * 320 + x)], end[std::size_t(93 * 320 + x)]);
}

TEST(RunMarquee, EachCallStartsAtPositionOne) {
  MarqueeRig rig;
  rig.SetMessage("LT");
  rig.pc.machine.keyboard.Press(kKeyA);
  umzug::RunMarquee(rig.u);
  rig.pc.machine.keyboard.Take();
  umzug::SetVideoMode(rig.u, 0x13);
  rig.pc.machine.keyboard.Press(kKeyA);
  umzug::RunMarquee(rig.u);
  EXPECT_EQ(CompareWithModel(CaptureScreen(rig.pc.machine.memory), "LT", 8, 8), "");
}

}  // namespace
