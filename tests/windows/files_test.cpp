// SPDX-License-Identifier: GPL-2.0-or-later
// Files on Windows: names in UTF-8 reach the system as the same characters
// (not as bytes of a code page), paths longer than MAX_PATH work, output files
// replace the old one whole and say why they cannot be written, and
// PrintScreen's numbered files pass over folders of their names (the rest of
// their making is in tests/window_host/snapshot_file_test.cpp).
// Without the window functions (their CreateWindow macro would rename the
// window host's method of that name).
#define WIN32_LEAN_AND_MEAN
#define NOUSER
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/dump.h"
#include "platform/host/os.h"
#include "platform/host/output_file.h"
#include "platform/host/png.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_pc.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
  return w;
}

// Read with the wide-character call from the system itself, by `name` as
// UTF-16: what Explorer would show.
std::string ReadWide(const std::wstring& name) {
  const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string text(4096, '\0');
  DWORD got = 0;
  ReadFile(h, text.data(), DWORD(text.size()), &got, nullptr);
  CloseHandle(h);
  text.resize(got);
  return text;
}

std::string Read(const std::string& utf8) {
  return ReadWide(Wide(utf8));
}

void Write(const std::string& path, const std::string& text) {
  FILE* f = host::OpenFile(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp_.path().empty()); }
  std::string Path(const std::string& name) const { return tmp_.Path(name); }
  testing_support::TempDir tmp_;
};

TEST_F(WindowsFiles, NamesOutsideAsciiAreTheSameCharacters) {
  // German, Greek, a CJK character and one beyond the BMP (a surrogate pair).
  for (const std::string name : {"Übersicht-äöüß.png", "ημερολόγιο.txt", "日历", "𝄞-notes"}) {
    const std::string path = Path(name);
    Write(path, "x" + name);
    EXPECT_EQ(ReadWide(Wide(tmp_.path()) + L"/" + Wide(name)), "x" + name) << name;
    EXPECT_EQ(host::KindOfPath(path), host::PathKind::kFile) << name;
    EXPECT_TRUE(host::RemoveFile(path)) << name;
    EXPECT_EQ(host::KindOfPath(path), host::PathKind::kNothing) << name;
  }
  EXPECT_EQ(host::KindOfPath(tmp_.path()), host::PathKind::kFolder);
}

TEST_F(WindowsFiles, PathsBeyondMaxPath) {
  // Folders of 50 characters, six deep: over 300 characters in all.
  std::string dir = tmp_.path();
  for (int i = 0; i < 6; ++i) {
    dir += "/" + std::string(49, char('a' + i)) + "ü";
    const std::wstring full = L"\\\\?\\" + Wide(dir);
    std::wstring backslashed = full;
    for (wchar_t& c : backslashed) {
      if (c == L'/') c = L'\\';
    }
    ASSERT_TRUE(CreateDirectoryW(backslashed.c_str(), nullptr)) << GetLastError();
  }
  const std::string dump = dir + "/bildschirm.txt";
  ASSERT_GT(dump.size(), size_t(MAX_PATH));

  testing_support::VirtualPc pc;
  std::string error;
  EXPECT_TRUE(host::WriteScreenDump(pc.machine, dump, error)) << error;
  EXPECT_EQ(host::KindOfPath(dump), host::PathKind::kFile);
  FILE* f = host::OpenFile(dump, "rb");
  ASSERT_NE(f, nullptr);
  char head[11] = {};
  EXPECT_EQ(std::fread(head, 1, 10, f), 10u);
  std::fclose(f);
  EXPECT_STREQ(head, "TEXTSCREEN");
  const std::string png = dir + "/bild.png";
  EXPECT_TRUE(host::SaveScreenshot(pc.machine, png, error)) << error;
  EXPECT_EQ(host::KindOfPath(png), host::PathKind::kFile);
  EXPECT_TRUE(host::RemoveFile(dump));
  EXPECT_TRUE(host::RemoveFile(png));
}

TEST_F(WindowsFiles, SnapshotsTakeTheNextFreeNumberAndOverwriteNothing) {
  const std::string prefix = Path("Schnappschuß");
  Write(prefix + "-0002.png", "theirs");
  // A folder of that name is passed over too.
  ASSERT_TRUE(CreateDirectoryW(Wide(prefix + "-0003.png").c_str(), nullptr));
  std::vector<std::string> made;
  for (const char* text : {"a", "b"}) {
    std::string path, error;
    FILE* f = host::CreateSnapshot(prefix, path, error);
    ASSERT_NE(f, nullptr) << error;
    std::fputs(text, f);
    std::fclose(f);
    made.push_back(path);
  }
  EXPECT_EQ(made, (std::vector<std::string>{prefix + "-0001.png", prefix + "-0004.png"}));
  EXPECT_EQ(Read(prefix + "-0001.png"), "a");
  EXPECT_EQ(Read(prefix + "-0002.png"), "theirs");
  EXPECT_EQ(Read(prefix + "-0004.png"), "b");
}

TEST_F(WindowsFiles, OutputFilesReplaceTheOldOneWholeAndLeaveNoTemporary) {
  const std::string dump = Path("Bildschirm.txt");
  Write(dump, "old");
  EXPECT_EQ(host::CheckOutputFile(dump), "");
  std::string error;
  ASSERT_TRUE(host::WriteOutputFile(dump, "new text", std::nullopt, error)) << error;
  EXPECT_EQ(Read(dump), "new text");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tmp_.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Bildschirm.txt"});
}

TEST_F(WindowsFiles, OutputFilesThatCannotBeWrittenSayWhyAndChangeNothing) {
  ASSERT_TRUE(CreateDirectoryW(Wide(Path("Ordner")).c_str(), nullptr));
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {Path("Ordner"), "it is a folder"},
      {Path("fehlt/bild.png"), std::strerror(ENOENT)},
      {Path("fehlt\\bild.png"), std::strerror(ENOENT)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::CheckOutputFile(c.path), c.reason) << c.path;
    std::string error;
    EXPECT_FALSE(host::WriteOutputFile(c.path, "x", std::nullopt, error)) << c.path;
    EXPECT_EQ(error, c.reason) << c.path;
  }
  EXPECT_EQ(host::KindOfPath(Path("Ordner")), host::PathKind::kFolder);
  EXPECT_EQ(host::KindOfPath(Path("fehlt")), host::PathKind::kNothing);
}

}  // namespace
