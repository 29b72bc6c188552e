// SPDX-License-Identifier: GPL-2.0-or-later
// The kitty encoder's output decoded (base64 and zlib undone) equals the
// frame exactly: the whole frame once, then the changed rectangles.
#include "platform/terminal/kitty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/host/frame_image.h"
#include "tests/support/virtual_pc.h"
#include "tests/terminal/frame_maker.h"
#include "tests/terminal/kitty_model.h"
#include "tests/terminal/program_frames.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

using terminal_test::KittyScreen;
using terminal_test::MadeUpFrame;
using terminal_test::PaintBlock;
using testing_support::Ms;

// The decoded image equals the frame, pixel for pixel, at its place.
void ExpectShows(const KittyScreen& screen, const term::KittyPicture& picture,
                 const pc::Frame& frame) {
  ASSERT_EQ(screen.error, "");
  ASSERT_EQ(screen.images.size(), 1u);
  const terminal_test::KittyImage& image = screen.images.at(picture.id);
  host::Image want;
  host::FrameToImage(frame, want);
  ASSERT_EQ(image.width, frame.width);
  ASSERT_EQ(image.height, frame.height);
  // The image's pixels are red, green, blue and a filler byte in memory.
  std::vector<uint8_t> want_rgb;
  for (const uint32_t& pixel : want.pixels) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&pixel);
    want_rgb.insert(want_rgb.end(), bytes, bytes + 3);
  }
  EXPECT_TRUE(image.rgb == want_rgb);
  EXPECT_EQ(image.row, picture.place.row);
  EXPECT_EQ(image.column, picture.place.column);
  EXPECT_EQ(image.rows, picture.place.rows);
  EXPECT_EQ(image.columns, picture.place.columns);
}

// A made-up frame of colour blocks, its kitty picture and the terminal
// that decodes what is sent.
struct Rig {
  std::mt19937 random;
  pc::Frame frame;
  term::KittyPicture picture;
  KittyScreen screen;
  std::string out;

  Rig(unsigned seed, int width, int height, const term::CellRect& place)
      : random(seed), frame(MadeUpFrame(width, height, random)) {
    for (int i = 0; i < 30; ++i) PaintBlock(frame, random, std::max(width, height) / 3);
    picture.place = place;
  }
  // Encodes the frame with `damage`; the terminal gets it.
  void Send(const term::Damage& damage) {
    out.clear();
    term::EncodeKitty(picture, frame, damage, out);
    terminal_test::FeedKitty(screen, out);
  }
};

TEST(KittyEncoder, TheFrameOnceThenOnlyTheChangedRectangles) {
  Rig r(5, 64, 48, {3, 2, 20, 10});
  r.Send(terminal_test::EveryPixel());
  EXPECT_TRUE(r.out.starts_with("\x1b[3;4H\x1b_Ga=T,i=1,f=24,s=64,v=48,o=z,c=20,r=10,C=1,q=2,"));
  const size_t whole = r.out.size();
  ExpectShows(r.screen, r.picture, r.frame);
  for (int step = 0; step < 60; ++step) {
    term::Damage d;
    const int blocks = 1 + int(r.random() % 3);
    for (int b = 0; b < blocks; ++b) d.rects.push_back(PaintBlock(r.frame, r.random, 12));
    r.Send(d);
    EXPECT_TRUE(r.out.starts_with("\x1b_Ga=f,r=1,i=1,")) << step;
    EXPECT_LT(r.out.size(), whole);
    ExpectShows(r.screen, r.picture, r.frame);
  }
  r.Send({});
  EXPECT_EQ(r.out, "") << "no change, no bytes";
}

TEST(KittyEncoder, NewColoursEditTheWholeImage) {
  Rig r(6, 40, 30, {0, 0, 8, 4});
  r.Send(terminal_test::EveryPixel());
  for (auto& c : r.frame.dac) c = {uint8_t(c.red / 2), uint8_t(c.green / 3), c.blue};
  r.Send(terminal_test::EveryPixel());
  EXPECT_TRUE(r.out.starts_with("\x1b_Ga=f,r=1,i=1,x=0,y=0,s=40,v=30,"));
  ExpectShows(r.screen, r.picture, r.frame);
}

TEST(KittyEncoder, ANewSizeOrPlaceReplacesTheImage) {
  Rig r(8, 32, 20, {1, 1, 10, 5});
  r.picture.id = 7;
  r.Send(terminal_test::EveryPixel());
  ExpectShows(r.screen, r.picture, r.frame);
  // The mode changes the frame's size.
  r.frame = MadeUpFrame(36, 40, r.random);
  r.Send(terminal_test::EveryPixel());
  EXPECT_TRUE(r.out.starts_with(term::KittyDelete(7)));
  ExpectShows(r.screen, r.picture, r.frame);
  // The terminal was resized.
  r.picture.place = {4, 0, 12, 6};
  r.Send({});
  EXPECT_TRUE(r.out.starts_with(term::KittyDelete(7)));
  ExpectShows(r.screen, r.picture, r.frame);
}

TEST(KittyEncoder, LargeImagesComeInChunks) {
  std::mt19937 random(9);
  pc::Frame frame = MadeUpFrame(640, 480, random);
  for (auto& p : frame.pixels) p = uint8_t(random());  // incompressible
  term::KittyPicture picture;
  picture.place = {0, 0, 80, 30};
  std::string out;
  term::EncodeKitty(picture, frame, terminal_test::EveryPixel(), out);
  KittyScreen screen;
  terminal_test::FeedKitty(screen, out);
  ExpectShows(screen, picture, frame);
  EXPECT_EQ(screen.largest_chunk, term::kKittyChunk);
  EXPECT_GT(out.size(), 100 * term::kKittyChunk);
}

// Both programs, every frame as a host would send it: the image the
// terminal holds is the frame, at every step.
TEST(KittyEncoder, WholeRunsOfBothPrograms) {
  struct Run {
    const char* name;
    void (*entry)(pc::Machine&);
    pc::MachineConfig config;
  };
  const Run runs[] = {{"tika", tika::TikaMain, terminal_test::TikaConfig()},
                      {"umzug", umzug::UmzugMain, {}}};
  for (const Run& run : runs) {
    term::KittyPicture picture;
    picture.place = {2, 1, 76, 28};
    KittyScreen screen;
    int frames = 0;
    size_t bytes = 0;
    terminal_test::RunFrames(
        run.entry, run.config, {{Ms(4000), 0x1C0D}}, [&](const terminal_test::Shown& s) {
          std::string out;
          term::EncodeKitty(picture, s.frame, term::DamageOf(s.changes, s.frame), out);
          bytes += out.size();
          terminal_test::FeedKitty(screen, out);
          ExpectShows(screen, picture, s.frame);
          ++frames;
        });
    EXPECT_GT(frames, 50) << run.name;
    RecordProperty(std::string(run.name) + "_bytes", std::to_string(bytes));
  }
}

}  // namespace
