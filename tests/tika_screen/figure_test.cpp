// SPDX-License-Identifier: GPL-2.0-or-later
// The walking figure: the four pictures, the corner decoration and the walk.
#include "tika/figure.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/tika_screen/screen_support.h"

namespace {

using screen_test::AreaIs;
using screen_test::Config;
using screen_test::ExpectedPicture;
using screen_test::Grid;
using screen_test::GridA;
using screen_test::GridB;
using screen_test::GridColour;
using screen_test::Picture;
using screen_test::PictureAt;
using screen_test::RunTika;
using screen_test::Screen;
using screen_test::TextAt;

// NoBackgroundColourAndNoPositionTwice keeps this colour out of both tables, so a figure pixel can
// be told from the background by colour alone.
constexpr uint8_t kBg = screen_test::kBackground;

// The walk area shows exactly the picture at (x, 38) on background.
testing::AssertionResult WalkAreaShows(const Screen& s, int x, const Picture& p) {
  // The area holds the picture at every place the walk reaches: from x = 23 to a last start at
  // 107, whose 33 columns end at 139, and the 24 rows from 38 to 61. Pixels left behind by an
  // earlier position therefore show up as errors.
  for (int y = 38; y <= 61; ++y) {
    for (int px = 23; px <= 139; ++px) {
      const bool inside = px >= x && px < x + screen_test::kPictureWidth;
      const uint8_t want = inside ? p[size_t(y - 38)][size_t(px - x)] : kBg;
      if (s(px, y) != want) {
        return testing::AssertionFailure()
               << "walk area (" << px << ", " << y << ") is " << int(s(px, y)) << ", expected "
               << int(want) << " for a picture at x = " << x;
      }
    }
  }
  return testing::AssertionSuccess();
}

// A machine with the background painted and the pictures prepared, as the
// program has it before it erases the working copies.
class Pictures : public testing::Test {
 protected:
  // Colour 9 and the background fill are set before PreparePictures so that a test can see whether
  // they survive it. The heap level is read just before the call and the screen just after it,
  // before a test draws over the working copies.
  void SetUp() override {
    ctx.OpenGraphics();
    ctx.graph.SetFillStyle(1, kBg);
    ctx.graph.Bar(0, 0, 639, 479);
    ctx.graph.SetColor(9);
    heap_before = ctx.pc.machine.heap.used();
    tika::PreparePictures(ctx.tika);
    working = ctx.Shot();
  }
  // Puts a picture on a field of colour 1 and returns the screen.
  Screen Put(pc::FarPtr picture) {
    // Colour 1 occurs in neither figure table and differs from the background, so it shows where
    // the picture ends. The field is larger than the picture, which covers (300, 200) to (332,
    // 223), and is repainted in each call so that nothing of the previous picture remains.
    ctx.graph.SetFillStyle(1, 1);
    ctx.graph.Bar(280, 180, 360, 240);
    ctx.graph.PutImage(300, 200, picture, 0);
    return ctx.Shot();
  }
  screen_test::Context ctx;
  uint32_t heap_before = 0;
  Screen working;
};

// A mirrored copy subtracts x instead of adding it. FigureA spans x = 3 to 25, so its copies cover
// 75 to 97 and, mirrored, 205 to 227. FigureB spans 9 to 24 and lands on 119 to 134 and 166 to
// 181. None of the four overlap, so each pixel can be checked on its own.
TEST_F(Pictures, WorkingCopiesAsStoredAndMirrored) {
  struct Copy {
    const Grid& grid;
    int dx;  // screen x = dx + sign * x
    int sign;
  };
  const Copy copies[] = {
      {GridA(), 72, 1}, {GridA(), 230, -1}, {GridB(), 110, 1}, {GridB(), 190, -1}};
  int plotted = 0;
  for (const Copy& c : copies) {
    for (int row = 0; row < int(c.grid.rows.size()); ++row) {
      for (int col = 0; col < c.grid.width(); ++col) {
        const int x = c.grid.x0 + col;
        const int y = c.grid.y0 + row;
        const int colour = GridColour(c.grid, x, y);
        if (colour < 0) continue;
        ++plotted;
        EXPECT_EQ(working(c.dx + c.sign * x, y + 41), colour) << "entry (" << x << ", " << y << ")";
      }
    }
  }
  // Two copies of each table: 2 * (250 + 239) = 978. The background count below relies on this
  // number.
  EXPECT_EQ(plotted, 978);
  // Nothing else was drawn anywhere.
  EXPECT_EQ(screen_test::CountColour(working, 0, 0, 639, 479, kBg), 640 * 480 - 978);
}

// The bar is drawn without setting a fill style, so it comes out in whatever PreparePictures left
// active. It covers the four working copies, and a fully background screen afterwards proves the
// fill style unchanged.
TEST_F(Pictures, KeepColourAndFillStyle) {
  EXPECT_EQ(ctx.graph.GetColor(), 9);
  ctx.graph.Bar(70, 40, 240, 70);
  EXPECT_TRUE(AreaIs(ctx.Shot(), 0, 0, 639, 479, kBg));
}

// Equal addresses collapse in the set, so a size of four means four distinct blocks.
TEST_F(Pictures, FourBlocksFromTheHeap) {
  const tika::CalendarState& s = ctx.tika.state;
  const std::set<uint32_t> blocks = {s.WalkRightA.Linear(), s.WalkRightB.Linear(),
                                     s.WalkLeftB.Linear(), s.WalkLeftA.Linear()};
  EXPECT_EQ(blocks.size(), 4u);
  // The corners are inclusive: 0 to 32 and 0 to 23 give 33 x 24 pixels.
  const uint32_t size = ctx.graph.ImageSize(0, 0, 32, 23);
  ASSERT_GT(size, 0u);
  // Heap use grows in steps of 16 bytes, so each block is rounded up before comparing: a size of
  // 385, for example, would count as 400.
  const uint32_t rounded = (size + 15) / 16 * 16;
  EXPECT_EQ(ctx.pc.machine.heap.used() - heap_before, 4 * rounded);
  for (uint32_t b : blocks) EXPECT_GE(b, uint32_t{pc::kHeapSegment} << 4);
}

// The pictures are taken from the working copies with a margin. The first one starts at column 70
// and row 45, so FigureA's x = 3, drawn at 75, becomes picture column 5, and its top y = 6, drawn
// at 47, becomes row 2.
TEST_F(Pictures, CapturedWithTheirBackgroundMargins) {
  const tika::CalendarState& s = ctx.tika.state;
  struct Case {
    pc::FarPtr picture;
    Picture expected;
    const char* name;
  };
  const Case cases[] = {{s.WalkRightA, ExpectedPicture(GridA(), false), "WalkRightA"},
                        {s.WalkRightB, ExpectedPicture(GridB(), false), "WalkRightB"},
                        {s.WalkLeftB, ExpectedPicture(GridB(), true), "WalkLeftB"},
                        {s.WalkLeftA, ExpectedPicture(GridA(), true), "WalkLeftA"}};
  for (const Case& c : cases) {
    const Screen shot = Put(c.picture);
    EXPECT_TRUE(PictureAt(shot, 300, 200, c.expected)) << c.name;
    // Exactly 33 x 24 pixels were put.
    EXPECT_TRUE(AreaIs(shot, 299, 199, 333, 199, 1)) << c.name;
    EXPECT_TRUE(AreaIs(shot, 299, 224, 333, 224, 1)) << c.name;
    EXPECT_TRUE(AreaIs(shot, 299, 199, 299, 224, 1)) << c.name;
    EXPECT_TRUE(AreaIs(shot, 333, 199, 333, 224, 1)) << c.name;
    // Five background columns on either side.
    EXPECT_TRUE(AreaIs(shot, 300, 200, 304, 223, kBg)) << c.name;
    EXPECT_TRUE(AreaIs(shot, 328, 200, 332, 223, kBg)) << c.name;
  }
  // FigureA leaves the top two rows empty, FigureB fills rows 0..23.
  const Screen a = Put(s.WalkRightA);
  EXPECT_TRUE(AreaIs(a, 300, 200, 332, 201, kBg));
  EXPECT_GT(screen_test::CountColour(a, 300, 202, 332, 202, 0), 0);
  const Screen b = Put(s.WalkRightB);
  EXPECT_GT(screen_test::CountColour(b, 300, 200, 332, 200, 0), 0);
  EXPECT_GT(screen_test::CountColour(b, 300, 223, 332, 223, 0), 0);
}

// Column c of one picture must equal column 32 - c of the other, the last of the 33 columns being
// 32.
TEST_F(Pictures, LeftPicturesMirrorTheRightOnes) {
  const tika::CalendarState& s = ctx.tika.state;
  const std::pair<pc::FarPtr, pc::FarPtr> pairs[] = {{s.WalkRightA, s.WalkLeftA},
                                                     {s.WalkRightB, s.WalkLeftB}};
  for (const auto& [right, left] : pairs) {
    const Screen r = Put(right);
    const Screen l = Put(left);
    for (int row = 0; row < 24; ++row) {
      for (int c = 0; c < 33; ++c) {
        EXPECT_EQ(l(300 + c, 200 + row), r(300 + 32 - c, 200 + row))
            << "column " << c << ", row " << row;
      }
    }
    // Not symmetric in itself: the mirror is a different picture.
    int differing = 0;
    // A symmetric figure would pass the mirror check even if the left picture were a plain copy,
    // so the two are also compared without mirroring.
    for (int row = 0; row < 24; ++row) {
      for (int c = 0; c < 33; ++c) differing += l(300 + c, 200 + row) != r(300 + c, 200 + row);
    }
    EXPECT_GT(differing, 50);
  }
}

TEST_F(Pictures, CornerDecoration) {
  // Two of the working copies lie inside the walk area and would fail WalkAreaShows below, so they
  // are painted over first.
  ctx.graph.SetFillStyle(1, kBg);
  ctx.graph.Bar(70, 40, 240, 70);
  tika::DrawCornerDecoration(ctx.tika);
  const Screen s = ctx.Shot();
  // FigureB mirrored at (640 - x, y + 436), nothing else around it.
  int plotted = 0;
  for (int y = 430; y <= 469; ++y) {
    for (int x = 600; x <= 639; ++x) {
      // The inverse of the drawing position: screen x = 631 reads grid x = 9 and y = 440 reads
      // grid y = 4. Most of the scanned area lies outside the grid, where GridColour has to answer
      // with a negative value.
      const int colour = GridColour(GridB(), 640 - x, y - 436);
      if (colour >= 0) ++plotted;
      EXPECT_EQ(s(x, y), colour >= 0 ? colour : kBg) << "(" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(plotted, 239);
  // The text starts at row 470, directly below the area scanned above, so the two checks do not
  // disturb each other.
  EXPECT_TRUE(TextAt(s, 622, 470, "qx", 1, kBg));
  EXPECT_EQ(ctx.graph.GetColor(), 1);
  // The walking figure at its start position, and only there.
  EXPECT_TRUE(WalkAreaShows(s, 24, ExpectedPicture(GridA(), false)));
}

// The walk's X and picture at pass n (from 1), as the walk goes: right from
// 24 to 106, left from 107 to 24, then every 168 passes right from 23 to 106
// and left from 107 to 24.
struct Step {
  int x;
  bool right;
};
// The first walk to the right starts at 24 and takes 83 passes; later ones start at 23 and take
// 84, which is why the opening passes need their own branches. Pass 252 gives m = 84 and x = 107;
// pass 336 gives m = 0 and x = 23 again.
Step StepAt(int n) {
  if (n <= 83) return {23 + n, true};
  if (n <= 167) return {191 - n, false};
  const int m = (n - 168) % 168;
  if (m < 84) return {23 + m, true};
  return {107 - (m - 84), false};
}

// The parity of x picks the figure, and the choice is swapped when walking left. At a turn x and
// direction change together, so the same figure is shown twice, once each way: FigureA at 106 and
// 107, FigureB at 24 and 23.
Picture PictureFor(Step s) {
  const bool even = s.x % 2 == 0;
  if (s.right) return ExpectedPicture(even ? GridA() : GridB(), false);
  return ExpectedPicture(even ? GridB() : GridA(), true);
}

// StepAt supplies the expected values of the long run below, so its turning points are first
// checked against plain numbers.
TEST(Walk, StepTableByHand) {
  // Rows of the walk as listed: the turns and the first and last passes.
  EXPECT_EQ(StepAt(1).x, 24);
  EXPECT_EQ(StepAt(83).x, 106);
  EXPECT_EQ(StepAt(84).x, 107);
  EXPECT_FALSE(StepAt(84).right);
  EXPECT_EQ(StepAt(167).x, 24);
  EXPECT_EQ(StepAt(168).x, 23);
  EXPECT_TRUE(StepAt(168).right);
  EXPECT_EQ(StepAt(251).x, 106);
  EXPECT_EQ(StepAt(252).x, 107);
  EXPECT_EQ(StepAt(335).x, 24);
  EXPECT_EQ(StepAt(336).x, 23);
}

// 340 passes take in the opening walk, the full 168-pass cycle from pass 168 to 335 and the start
// of the next.
TEST(Walk, OnePictureOnBackgroundInEveryPass) {
  constexpr int kPasses = 340;
  std::string failures;
  int checked = 0;
  int at23 = 0;
  int at107 = 0;
  const auto run = RunTika(Config("", {1995, 3, 5, 0}), kPasses, [&](int pass, pc::Machine& m) {
    const Step step = StepAt(pass);
    const Screen s = Screen::Of(m);
    if (auto a = WalkAreaShows(s, step.x, PictureFor(step)); !a) {
      // Stops adding text once 2000 characters are reached, so a picture that is wrong in every
      // pass does not flood the report.
      if (failures.size() < 2000)
        failures += "pass " + std::to_string(pass) + ": " + a.message() + "\n";
    }
    at23 += step.x == 23;
    at107 += step.x == 107;
    ++checked;
  });
  EXPECT_EQ(run.exit_code, 0);
  // Without this, a run whose callback was not called would leave `failures` empty and pass.
  EXPECT_EQ(checked, kPasses);
  EXPECT_EQ(failures, "");
  EXPECT_EQ(at23, 2);   // passes 168 and 336
  EXPECT_EQ(at107, 2);  // passes 84 and 252
  // Before the first pass the corner decoration has put WalkRightA at 24.
  EXPECT_TRUE(WalkAreaShows(run.before_loop, 24, ExpectedPicture(GridA(), false)));
}

// States the pictures around both turns outright, without StepAt and PictureFor, so an error in
// those two helpers cannot hide one in the walk.
TEST(Walk, TurnsAtTheEnds) {
  struct Expect {
    int pass;
    int x;
    Picture picture;
  };
  const Expect expects[] = {
      {1, 24, ExpectedPicture(GridA(), false)},    // WalkRightA over its copy
      {2, 25, ExpectedPicture(GridB(), false)},    // WalkRightB, the first movement
      {83, 106, ExpectedPicture(GridA(), false)},  // WalkRightA at the right end
      {84, 107, ExpectedPicture(GridA(), true)},   // WalkLeftA, one pixel further
      {85, 106, ExpectedPicture(GridB(), true)},   // WalkLeftB
      {167, 24, ExpectedPicture(GridB(), true)},   // WalkLeftB at the left end
      {168, 23, ExpectedPicture(GridB(), false)},  // WalkRightB, one pixel further
      {169, 24, ExpectedPicture(GridA(), false)},
  };
  std::string failures;
  const auto run = RunTika(Config("", {1995, 3, 5, 0}), 169, [&](int pass, pc::Machine& m) {
    for (const Expect& e : expects) {
      if (e.pass != pass) continue;
      if (auto a = WalkAreaShows(Screen::Of(m), e.x, e.picture); !a) {
        failures += "pass " + std::to_string(pass) + ": " + a.message() + "\n";
      }
    }
  });
  EXPECT_EQ(run.exit_code, 0);
  // Confirms that the run got as far as the last listed pass; an entry that is not reached reports
  // no failure by itself.
  EXPECT_EQ(run.passes, 169);
  EXPECT_EQ(failures, "");
}

// With zero passes the loop body does not run, so the picture is still the one put by the corner
// decoration. The key must remain unread.
TEST(Walk, KeyWaitingBeforeTheLoopLeavesTheFigureStanding) {
  const auto run = RunTika(Config("", {1995, 3, 5, 0}), 0);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.passes, 0);
  EXPECT_TRUE(WalkAreaShows(run.last_graphics, 24, ExpectedPicture(GridA(), false)));
  EXPECT_TRUE(run.key_left);
}

// The direction flips in the same call that takes X to 107 or 23, and X is not pulled back, so
// both outer positions are really drawn. From 24, 82 calls lead to 106 and the next one turns.
TEST(Walk, AdvanceFigureTurnsWithoutCorrecting) {
  tika::FigureState f;
  EXPECT_EQ(f.X, 24);
  EXPECT_EQ(f.Direction, 1);
  for (int i = 0; i < 82; ++i) tika::AdvanceFigure(f);
  EXPECT_EQ(f.X, 106);
  EXPECT_EQ(f.Direction, 1);
  tika::AdvanceFigure(f);
  EXPECT_EQ(f.X, 107);
  EXPECT_EQ(f.Direction, -1);
  tika::AdvanceFigure(f);
  EXPECT_EQ(f.X, 106);
  EXPECT_EQ(f.Direction, -1);
  for (int i = 0; i < 82; ++i) tika::AdvanceFigure(f);
  EXPECT_EQ(f.X, 24);
  EXPECT_EQ(f.Direction, -1);
  tika::AdvanceFigure(f);
  EXPECT_EQ(f.X, 23);
  EXPECT_EQ(f.Direction, 1);
  tika::AdvanceFigure(f);
  EXPECT_EQ(f.X, 24);
  EXPECT_EQ(f.Direction, 1);
}

// Sets position and direction directly, so each combination of parity and direction is tested
// without walking there. 23 and 107 are the outermost positions.
TEST(Walk, DrawFigureStepByDirectionAndParity) {
  struct Case {
    uint16_t x;
    int16_t direction;
    Picture picture;
  };
  const Case cases[] = {
      {40, 1, ExpectedPicture(GridA(), false)}, {41, 1, ExpectedPicture(GridB(), false)},
      {40, -1, ExpectedPicture(GridB(), true)}, {41, -1, ExpectedPicture(GridA(), true)},
      {23, 1, ExpectedPicture(GridB(), false)}, {107, -1, ExpectedPicture(GridA(), true)}};
  screen_test::Context ctx;
  ctx.OpenGraphics();
  ctx.graph.SetFillStyle(1, kBg);
  ctx.graph.Bar(0, 0, 639, 479);
  tika::PreparePictures(ctx.tika);
  // The pictures stay in their heap blocks, so preparing them once is enough; the screen is
  // repainted because WalkAreaShows tolerates no remains of the previous case.
  for (const Case& c : cases) {
    ctx.graph.SetFillStyle(1, kBg);
    ctx.graph.Bar(0, 0, 639, 479);
    ctx.tika.state.Figure = {c.x, c.direction};
    tika::DrawFigureStep(ctx.tika);
    EXPECT_TRUE(WalkAreaShows(ctx.Shot(), c.x, c.picture)) << c.x << " " << c.direction;
  }
}

// The heap supplies the four picture blocks; one too few bytes ends the
// program with 203 before the main loop.
TEST(Heap, ExhaustedHeapEndsWith203) {
  const auto normal = RunTika(Config("", {1995, 3, 5, 0}), 1);
  ASSERT_EQ(normal.exit_code, 0);
  // The level before the pictures are allocated. What the run uses beyond it must be the four
  // equal blocks, which gives the size of one block without assuming how the heap rounds.
  const uint32_t base = normal.heap_used_at_first_graphics_wait;
  const uint32_t pictures = normal.heap_used - base;
  ASSERT_EQ(pictures % 4, 0u);
  const uint32_t block = pictures / 4;
  screen_test::Context ctx;
  const uint32_t size = ctx.graph.ImageSize(70, 45, 102, 68);
  EXPECT_GE(block, size);
  EXPECT_LT(block, size + 16u);

  struct Case {
    uint32_t heap_bytes;
    int exit_code;
  };
  // Room for no block, one block, three blocks, four blocks less one byte, and exactly four. The
  // last must succeed, so the heap has to be usable down to its final byte.
  for (const Case c : {Case{base, 203}, Case{base + block, 203}, Case{base + 3 * block, 203},
                       Case{base + 4 * block - 1, 203}, Case{base + 4 * block, 0}}) {
    pc::MachineConfig config = Config("", {1995, 3, 5, 0});
    config.heap_bytes = c.heap_bytes;
    const auto run = RunTika(config, 1);
    EXPECT_EQ(run.exit_code, c.exit_code) << "heap of " << c.heap_bytes << " bytes";
    // Exit code 203 must come with no pass at all, not after some drawing in the loop.
    EXPECT_EQ(run.passes, c.exit_code == 0 ? 1 : 0);
  }
}

}  // namespace
