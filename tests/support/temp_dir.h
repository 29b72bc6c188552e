// SPDX-License-Identifier: GPL-2.0-or-later
// A fresh folder among the system's temporary files for a test's files,
// removed with them at the end.
#pragma once

#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();  // a test failure when no folder can be made
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testing_support
