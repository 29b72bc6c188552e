// SPDX-License-Identifier: GPL-2.0-or-later
// Output files: the check before a run leaves every kind of path as it was,
// and a write replaces a file whole, keeping its permissions.
#include "platform/host/output_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/test_programs.h"

namespace {

using host_test::TempDir;

// Names, kinds, sizes, modification times and link targets of a folder.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> lines;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // Every folder has these two entries; without them an empty folder gives an empty list, and
      // a folder with one file gives exactly one line.
      if (name == "." || name == "..") continue;
      struct stat st;
      // lstat describes a link itself, so a dangling link still has a mode and a size, and a link
      // replaced by a plain file shows up as a difference.
      lstat((dir + "/" + name).c_str(), &st);
      // readlink adds no terminator, so it may fill one byte less than the zeroed array holds and
      // the last zero ends the text.
      char target[256] = {};
      if (S_ISLNK(st.st_mode) &&
          readlink((dir + "/" + name).c_str(), target, sizeof target - 1) < 0) {
        target[0] = '?';
      }
      lines.push_back(name + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) +
                      " " + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec) + " " + target);
    }
    closedir(d);
  }
  // readdir promises no order; sorting makes two listings of an unchanged folder compare equal.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes on.
void Write(const std::string& path, const std::string& text) {
  std::string error;
  ASSERT_TRUE(host::WriteOutputFile(path, text, std::nullopt, error)) << error;
}

TEST(OutputFile, TheCheckLeavesEveryPathAsItWas) {
  TempDir dir;
  Write(dir.Path("file"), "contents");
  // symlink stores its target without looking it up, so a link to a name that does not exist can
  // be made.
  ASSERT_EQ(symlink(dir.Path("nothing").c_str(), dir.Path("dangling").c_str()), 0);
  ASSERT_EQ(symlink(dir.Path("file").c_str(), dir.Path("to-file").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.Path("to-device").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);  // no reader: opening it would wait
  ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0700), 0);
  struct Case {
    std::string name;
    std::string error;  // the start of the reason; empty: writable
  };
  const Case cases[] = {
      {"new", ""},
      {"file", ""},
      {"fifo", ""},
      {"to-device", ""},
      {"dangling", "it is a symbolic link"},
      {"to-file", "it is a symbolic link"},
      {"folder", "it is a folder"},
      {"missing/new", "No such file or directory"},
      {"file/new", "Not a directory"},
  };
  // Taken once all the paths exist and compared again after each check, so a failure names the
  // case that changed something.
  const std::vector<std::string> before = Listing(dir.path());
  for (const Case& c : cases) {
    const std::string error = host::CheckOutputFile(dir.Path(c.name));
    // An empty expectation compares "" with "" here and passes whatever the reason is; the next
    // line is what demands an empty reason for writable paths.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name;
    EXPECT_EQ(error.empty(), c.error.empty()) << c.name << ": " << error;
    EXPECT_EQ(Listing(dir.path()), before) << c.name;
  }
  // The listing holds sizes and times but no contents, so the bytes are read back separately.
  EXPECT_EQ(host_test::ReadFile(dir.Path("file")), "contents");
}

TEST(OutputFile, AWriteReplacesTheFileWholeWithItsPermissions) {
  TempDir dir;
  const std::string path = dir.Path("out.bin");
  Write(path, "old contents");
  // chmod sets the mode exactly, while a mode given when a file is created is cut down by the
  // umask.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // Three bytes over twelve: a tail left from the old contents would show in the next check.
  Write(path, "new");
  EXPECT_EQ(host_test::ReadFile(path), "new");
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // The mask drops the file type bits: 0100640 & 07777 is 0640.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not renamed over it";
  EXPECT_EQ(Listing(dir.path()).size(), 1u) << "a temporary file was left";
}

TEST(OutputFile, AWriteThatCannotBeDoneLeavesNothing) {
  TempDir dir;
  ASSERT_EQ(symlink(dir.Path("nothing").c_str(), dir.Path("link").c_str()), 0);
  const std::vector<std::string> before = Listing(dir.path());
  // One name is a dangling link, the other lies in a folder that does not exist. Both must fail
  // with a reason, and the listing, which includes link targets, must stay the same.
  for (const std::string name : {"link", "missing/out"}) {
    std::string error;
    EXPECT_FALSE(host::WriteOutputFile(dir.Path(name), "bytes", std::nullopt, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(Listing(dir.path()), before) << name;
  }
}

}  // namespace
