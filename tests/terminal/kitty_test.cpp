// SPDX-License-Identifier: GPL-2.0-or-later
// The kitty encoder's output decoded (base64 and zlib undone) equals the
// frame exactly: the whole frame once, then the changed rectangles.
#include "platform/terminal/kitty.h"

#include <gtest/gtest.h>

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
  EXPECT_TRUE(image.rgb == want.rgb);
  EXPECT_EQ(image.row, picture.place.row);
  EXPECT_EQ(image.column, picture.place.column);
  EXPECT_EQ(image.rows, picture.place.rows);
  EXPECT_EQ(image.columns, picture.place.columns);
}

term::Damage All() {
  term::Damage d;
  d.all = true;
  return d;
}

TEST(KittyEncoder, TheFrameOnceThenOnlyTheChangedRectangles) {
  std::mt19937 random(5);
  pc::Frame frame = MadeUpFrame(64, 48, random);
  for (int i = 0; i < 40; ++i) PaintBlock(frame, random, 20);
  term::KittyPicture picture;
  picture.place = {3, 2, 20, 10};
  KittyScreen screen;
  std::string out;
  term::EncodeKitty(picture, frame, All(), out);
  EXPECT_TRUE(out.starts_with("\x1b[3;4H\x1b_Ga=T,i=1,f=24,s=64,v=48,o=z,c=20,r=10,C=1,q=2,"));
  const size_t whole = out.size();
  terminal_test::FeedKitty(screen, out);
  ExpectShows(screen, picture, frame);
  for (int step = 0; step < 60; ++step) {
    term::Damage d;
    const int blocks = 1 + int(random() % 3);
    for (int b = 0; b < blocks; ++b) d.rects.push_back(PaintBlock(frame, random, 12));
    out.clear();
    term::EncodeKitty(picture, frame, d, out);
    EXPECT_TRUE(out.starts_with("\x1b_Ga=f,r=1,i=1,")) << step;
    EXPECT_LT(out.size(), whole);
    terminal_test::FeedKitty(screen, out);
    ExpectShows(screen, picture, frame);
  }
  // No change, no bytes.
  out.clear();
  term::EncodeKitty(picture, frame, {}, out);
  EXPECT_EQ(out, "");
}

TEST(KittyEncoder, NewColoursEditTheWholeImage) {
  std::mt19937 random(6);
  pc::Frame frame = MadeUpFrame(40, 30, random);
  for (int i = 0; i < 20; ++i) PaintBlock(frame, random, 15);
  term::KittyPicture picture;
  picture.place = {0, 0, 8, 4};
  KittyScreen screen;
  std::string out;
  term::EncodeKitty(picture, frame, All(), out);
  for (auto& c : frame.dac) c = {uint8_t(c.red / 2), uint8_t(c.green / 3), c.blue};
  out.clear();
  term::EncodeKitty(picture, frame, All(), out);
  EXPECT_TRUE(out.starts_with("\x1b_Ga=f,r=1,i=1,x=0,y=0,s=40,v=30,"));
  terminal_test::FeedKitty(screen, out);
  EXPECT_EQ(screen.error, "edit of no image");  // only the edit was fed
  screen = {};
  out.clear();
  picture.width = 0;  // as a new terminal: sent whole again
  term::EncodeKitty(picture, frame, All(), out);
  terminal_test::FeedKitty(screen, out);
  ExpectShows(screen, picture, frame);
}

TEST(KittyEncoder, ANewSizeOrPlaceReplacesTheImage) {
  std::mt19937 random(8);
  pc::Frame frame = MadeUpFrame(32, 20, random);
  term::KittyPicture picture;
  picture.id = 7;
  picture.place = {1, 1, 10, 5};
  KittyScreen screen;
  std::string out;
  term::EncodeKitty(picture, frame, All(), out);
  terminal_test::FeedKitty(screen, out);
  ExpectShows(screen, picture, frame);
  // The mode changes the frame's size.
  frame = MadeUpFrame(36, 40, random);
  out.clear();
  term::EncodeKitty(picture, frame, All(), out);
  EXPECT_TRUE(out.starts_with(term::KittyDelete(7)));
  terminal_test::FeedKitty(screen, out);
  ExpectShows(screen, picture, frame);
  // The terminal was resized.
  picture.place = {4, 0, 12, 6};
  out.clear();
  term::EncodeKitty(picture, frame, {}, out);
  EXPECT_TRUE(out.starts_with(term::KittyDelete(7)));
  terminal_test::FeedKitty(screen, out);
  ExpectShows(screen, picture, frame);
}

TEST(KittyEncoder, LargeImagesComeInChunks) {
  std::mt19937 random(9);
  pc::Frame frame = MadeUpFrame(640, 480, random);
  for (auto& p : frame.pixels) p = uint8_t(random());  // incompressible
  term::KittyPicture picture;
  picture.place = {0, 0, 80, 30};
  std::string out;
  term::EncodeKitty(picture, frame, All(), out);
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
