// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace testing_support {

TempDir::TempDir() {
  char pattern[] = "/tmp/tu_test_XXXXXX";
  if (mkdtemp(pattern)) {
    path_ = pattern;
  } else {
    ADD_FAILURE() << "cannot make a folder under /tmp: " << std::strerror(errno);
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
