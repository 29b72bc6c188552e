/*
 * Checks picture placement and window scale against fixed numbers, and snapshot numbering against
 * real files in a temporary directory.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/window.h"

namespace {

using host::PictureRect;

TEST(WindowLayout, PictureIsFourToThreeWithABorder) {
  struct Case {
    int w, h;
    PictureRect picture;
  };
  // The border is 8 in 496 of the height: at 1080 high, 1080 * 480 / 496 gives 1045, the width is
  // 1045 * 4 / 3 = 1393, and (1920 - 1393) / 2 = 263 centres it. Fractions are dropped.
  const Case cases[] = {
      {656, 496, {8, 8, 640, 480}},        {1312, 992, {16, 16, 1280, 960}},
      {1920, 1080, {263, 17, 1393, 1045}},  // full HD: letterboxed left and right
      {656, 1000, {8, 260, 640, 480}},      // tall: letterboxed above and below
      {100, 100, {1, 14, 97, 72}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::PictureArea(c.w, c.h), c.picture) << c.w << "x" << c.h;
  }
}

TEST(WindowLayout, DefaultScaleFitsTheDesktop) {
  EXPECT_EQ(host::WindowSize(1), (PictureRect{0, 0, 656, 496}));
  EXPECT_EQ(host::WindowSize(2), (PictureRect{0, 0, 1312, 992}));
  EXPECT_EQ(host::DefaultScale(1920, 1080), 2);
  EXPECT_EQ(host::DefaultScale(1920, 1040), 2);
  EXPECT_EQ(host::DefaultScale(3840, 2160), 2);  // never more than 2
  EXPECT_EQ(host::DefaultScale(1366, 768), 1);
  // One pixel narrower than the 1312 that scale 2 needs, though the height would do.
  EXPECT_EQ(host::DefaultScale(1311, 1200), 1);
  EXPECT_EQ(host::DefaultScale(640, 480), 1);  // nothing fits: the smallest
}

TEST(WindowLayout, SnapshotNamesCountUp) {
  char dir[] = "/tmp/host_snap_XXXXXX";
  // mkdtemp fills in the X's in place, so dir must be a writable array.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string prefix = std::string(dir) + "/tika";
  EXPECT_EQ(host::NextSnapshotName(prefix), prefix + "-0001.png");
  std::ofstream(prefix + "-0001.png") << "x";
  std::ofstream(prefix + "-0002.png") << "x";
  EXPECT_EQ(host::NextSnapshotName(prefix), prefix + "-0003.png");
  // rmdir removes only an empty directory, so both files go first.
  std::remove((prefix + "-0001.png").c_str());
  std::remove((prefix + "-0002.png").c_str());
  rmdir(dir);
}

}  // namespace
