// SPDX-License-Identifier: GPL-2.0-or-later
// PrintScreen's numbered files: the next free number, never a file that is
// there or the target of a link, and distinct files for windows saving at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class SnapshotFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.path();
    prefix_ = dir_ + "/tika";
  }

  // Creates the next file and writes `text` into it; its path.
  std::string Create(const std::string& text) {
    std::string path, error;
    FILE* f = host::CreateSnapshot(prefix_, path, error);
    EXPECT_NE(f, nullptr) << error;
    if (!f) return "";
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing_support::TempDir tmp_;
  std::string dir_, prefix_;
};

TEST_F(SnapshotFile, NextNumberAndNothingOverwrittenOrFollowed) {
  EXPECT_EQ(Create("a"), prefix_ + "-0001.png");
  // -0002 is someone else's file, -0003 a link to a file not yet there
  // (where the C++ library makes no links, as mingw-w64's does not, another
  // file).
  std::ofstream(prefix_ + "-0002.png") << "theirs";
  const std::string target = dir_ + "/elsewhere";
  std::error_code linked;
  fs::create_symlink(target, prefix_ + "-0003.png", linked);
  if (linked == std::errc::function_not_supported) {
    std::ofstream(prefix_ + "-0003.png") << "theirs too";
  } else {
    ASSERT_FALSE(linked) << linked.message();
  }
  EXPECT_EQ(Create("b"), prefix_ + "-0004.png");
  EXPECT_EQ(Read(prefix_ + "-0001.png"), "a");
  EXPECT_EQ(Read(prefix_ + "-0002.png"), "theirs");
  EXPECT_FALSE(fs::exists(target)) << "the link was followed";
  EXPECT_EQ(Read(prefix_ + "-0004.png"), "b");
}

TEST_F(SnapshotFile, WindowsSavingAtOnceGetFilesOfTheirOwn) {
  constexpr int kWindows = 8, kEach = 10;
  std::vector<std::vector<std::string>> paths(kWindows);
  std::vector<std::thread> windows;
  for (int w = 0; w < kWindows; ++w) {
    windows.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) paths[w].push_back(Create(std::to_string(w)));
    });
  }
  for (std::thread& t : windows) t.join();
  std::set<std::string> distinct;
  for (int w = 0; w < kWindows; ++w) {
    for (const std::string& p : paths[w]) {
      distinct.insert(p);
      EXPECT_EQ(Read(p), std::to_string(w)) << p;
    }
  }
  EXPECT_EQ(distinct.size(), size_t(kWindows * kEach));
}

TEST_F(SnapshotFile, AFolderThatIsNotThereIsReported) {
  std::string path, error;
  EXPECT_EQ(host::CreateSnapshot(dir_ + "/missing/tika", path, error), nullptr);
  EXPECT_EQ(path, dir_ + "/missing/tika-0001.png");
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
