// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes on the wire for the moments that matter, from real frames of both
// programs: a step of the walking figure, the calendar's whole frame, a
// marquee frame, and nothing while nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/terminal/cells.h"
#include "platform/terminal/kitty.h"
#include "platform/terminal/sixel.h"
#include "tests/support/virtual_pc.h"
#include "tests/terminal/program_frames.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

using testing_support::Ms;

// A terminal of 100x40 cells of 8x16 pixels: room for 640x480 once.
const term::TerminalSize kTerminal{100, 40, {8, 16}};

// The bytes of each frame of a run, each way, as a host sends them.
struct FrameBytes {
  pc::Nanos at = 0;
  bool graphics = false;
  bool colours = false;  // the DAC or the size changed
  // Sizes in bytes. They stay 0 for a text frame, which is not encoded at all.
  size_t sixel = 0, kitty = 0;
  size_t sixel_rows = 0, kitty_rows = 0;  // with damage of whole rows only
};

// Each protocol has one picture for narrow damage and one for whole rows. They live as long as the
// run, since what an encoder sends depends on what its picture has already shown, and the two
// measurements must not mix.
struct Encoders {
  std::optional<term::SixelPicture> sixel, sixel_rows;
  term::KittyPicture kitty, kitty_rows;
  // The graphics frame before this one, which narrowing compares with. It is empty at the start
  // and after any text frame.
  std::optional<pc::Frame> last;
};

// Runs the program with Enter (1C0Dh) pressed at key_at, and encodes each graphics frame four
// times: sixel and kitty, each with narrow and with whole-row damage. Text frames get an entry
// too, so the result still shows when colours changed.
std::vector<FrameBytes> Measure(void (*entry)(pc::Machine&), const pc::MachineConfig& config,
                                pc::Nanos key_at) {
  std::vector<FrameBytes> frames;
  Encoders e;
  e.kitty.place = e.kitty_rows.place = term::FitPicture(kTerminal);
  terminal_test::RunFrames(entry, config, {{key_at, 0x1C0D}}, [&](const terminal_test::Shown& s) {
    FrameBytes b;
    b.at = s.at;
    b.graphics = s.machine.vga.display().kind != pc::DisplayKind::kText;
    b.colours = s.changes.geometry || s.changes.border || !s.changes.colours.empty();
    if (b.graphics) {
      const term::Damage rows = term::DamageOf(s.changes, s.frame);
      // Without an earlier graphics frame there is nothing to compare with, so the row damage is
      // used as it is.
      const term::Damage narrow = e.last ? terminal_test::Narrowed(rows, *e.last, s.frame) : rows;
      // A new sixel picture is fitted when there is none, or when its width is no whole multiple
      // of the frame's. A picture 640 wide stays for a frame of 320, as 640 % 320 is 0, but not
      // for one of 720.
      if (!e.sixel || e.sixel->place.picture.width % s.frame.width != 0) {
        term::SixelPicture p;
        p.place = *term::FitSixel(kTerminal, s.frame.width, {});
        p.cell = kTerminal.cell;
        // Both sixel pictures start from the same fresh state, so their sizes can be compared from
        // the first frame on.
        e.sixel = e.sixel_rows = p;
      }
      std::string out;
      term::EncodeSixel(*e.sixel, s.frame, narrow, out);
      b.sixel = out.size();
      // The encoders append to the string, so it is emptied before each one to count that encoding
      // alone.
      out.clear();
      term::EncodeSixel(*e.sixel_rows, s.frame, rows, out);
      b.sixel_rows = out.size();
      out.clear();
      term::EncodeKitty(e.kitty, s.frame, narrow, out);
      b.kitty = out.size();
      out.clear();
      term::EncodeKitty(e.kitty_rows, s.frame, rows, out);
      b.kitty_rows = out.size();
      // Kept only after the encoding, because Narrowed needs the previous frame and not this one.
      e.last = s.frame;
    } else {
      // After text the next graphics frame starts a new sixel picture and has no frame to narrow
      // against. The kitty pictures are kept.
      e.sixel.reset();
      e.last.reset();
    }
    frames.push_back(b);
  });
  return frames;
}

struct Summary {
  size_t count = 0, largest = 0, median = 0;
};

template <typename Pick>
Summary Of(const std::vector<const FrameBytes*>& frames, Pick pick) {
  std::vector<size_t> v;
  for (const FrameBytes* f : frames) v.push_back(pick(*f));
  Summary s;
  s.count = v.size();
  // Leaves the sizes at 0, since back() and the median need at least one value. Report then fails
  // on the count.
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.largest = v.back();
  // With an even count this is the upper of the two middle values: of four, the third.
  s.median = v[v.size() / 2];
  return s;
}

// Only the largest frame is held to the limit, the median is just printed. A count of 0 fails, so
// a run that showed no frames cannot pass.
void Report(const char* what, const Summary& s, size_t limit) {
  std::printf("%-40s %4zu frames: median %6zu, largest %6zu bytes (limit %zu)\n", what, s.count,
              s.median, s.largest, limit);
  EXPECT_GT(s.count, 0u) << what;
  EXPECT_LE(s.largest, limit) << what;
}

// The frames of the steady picture: graphics, no colour change, after the
// last colour change before `until`.
std::vector<const FrameBytes*> Steady(const std::vector<FrameBytes>& frames, pc::Nanos until) {
  // Ends one past the last colour change: with changes at frames 0 and 5, start is 6. The frame
  // that brings the new colours is thus left out.
  size_t start = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].at < until && frames[i].colours) start = i + 1;
  }
  // These point into the caller's vector, which must outlive them and must not grow.
  std::vector<const FrameBytes*> steady;
  // Stops at the first frame at or after `until`, which relies on the frames being in order of
  // time.
  for (size_t i = start; i < frames.size() && frames[i].at < until; ++i) {
    if (frames[i].graphics) steady.push_back(&frames[i]);
  }
  return steady;
}

TEST(Figures, WalkingFigureStep) {
  const pc::Nanos key = Ms(9000);
  const std::vector<FrameBytes> frames = Measure(tika::TikaMain, terminal_test::TikaConfig(), key);
  const std::vector<const FrameBytes*> steps = Steady(frames, key);
  // Guards the figures below: with only a few steps found, the limits would say little about the
  // animation.
  ASSERT_GT(steps.size(), 20u);
  Report("figure step, sixel", Of(steps, [](const FrameBytes& f) { return f.sixel; }), 2048);
  Report("figure step, kitty", Of(steps, [](const FrameBytes& f) { return f.kitty; }), 512);
  // With whole rows (the output stage's report today), for the record.
  const Summary sixel_rows = Of(steps, [](const FrameBytes& f) { return f.sixel_rows; });
  const Summary kitty_rows = Of(steps, [](const FrameBytes& f) { return f.kitty_rows; });
  std::printf("figure step, whole rows: sixel largest %zu, kitty largest %zu bytes\n",
              sixel_rows.largest, kitty_rows.largest);
}

TEST(Figures, CalendarWholeFrame) {
  // The calendar as shown once the fade-in is over, sent whole.
  std::optional<pc::Frame> calendar;
  const pc::Nanos key = Ms(6000);
  terminal_test::RunFrames(tika::TikaMain, terminal_test::TikaConfig(), {{key, 0x1C0D}},
                           [&](const terminal_test::Shown& s) {
                             // Each matching frame replaces the one before, so the last one ahead
                             // of the key remains, when the fade is over.
                             if (s.at < key && s.frame.width == 640) calendar = s.frame;
                           });
  ASSERT_TRUE(calendar);
  term::SixelPicture sixel;
  sixel.place = *term::FitSixel(kTerminal, 640, {});
  sixel.cell = kTerminal.cell;
  std::string out;
  term::EncodeSixel(sixel, *calendar, {}, out);
  // A summary of one frame, whose size is both the largest and the median.
  Report("calendar whole frame, sixel", {1, out.size(), out.size()}, 40 * 1024);
  term::KittyPicture kitty;
  kitty.place = term::FitPicture(kTerminal);
  out.clear();
  term::EncodeKitty(kitty, *calendar, {}, out);
  Report("calendar whole frame, kitty", {1, out.size(), out.size()}, 20 * 1024);
}

TEST(Figures, MarqueeFrame) {
  const pc::Nanos key = Ms(6000);
  const std::vector<FrameBytes> frames = Measure(umzug::UmzugMain, {}, key);
  const std::vector<const FrameBytes*> steps = Steady(frames, key);
  ASSERT_GT(steps.size(), 100u);
  Report("marquee frame, sixel (2x)", Of(steps, [](const FrameBytes& f) { return f.sixel; }), 3072);
  Report("marquee frame, kitty", Of(steps, [](const FrameBytes& f) { return f.kitty; }), 1536);
}

TEST(Figures, NothingWhileNothingChanges) {
  // A frame with no change sends nothing, each way.
  std::optional<pc::Frame> calendar;
  terminal_test::RunFrames(tika::TikaMain, terminal_test::TikaConfig(), {{Ms(6000), 0x1C0D}},
                           [&](const terminal_test::Shown& s) {
                             if (s.frame.width == 640) calendar = s.frame;
                           });
  ASSERT_TRUE(calendar);
  const term::Damage none;
  std::string out;
  term::SixelPicture sixel;
  sixel.place = *term::FitSixel(kTerminal, 640, {});
  sixel.cell = kTerminal.cell;
  // The first round brings each picture up to date with the frame. Its bytes are thrown away, and
  // only the second round is measured.
  term::EncodeSixel(sixel, *calendar, none, out);
  term::KittyPicture kitty;
  kitty.place = term::FitPicture(kTerminal);
  term::EncodeKitty(kitty, *calendar, none, out);
  term::CellPicture blocks;
  blocks.place = kitty.place;
  term::EncodeBlocks(blocks, term::BlockShape::kQuadrants, *calendar, none, out);
  out.clear();
  term::EncodeSixel(sixel, *calendar, none, out);
  term::EncodeKitty(kitty, *calendar, none, out);
  term::EncodeBlocks(blocks, term::BlockShape::kQuadrants, *calendar, none, out);
  // All three encoders append to the same string, so a size of 0 shows that none of them wrote a
  // byte.
  EXPECT_EQ(out.size(), 0u);
}

}  // namespace
