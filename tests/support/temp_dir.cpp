// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace testing_support {

// Makes a uniquely named folder for a test and removes it with its contents on destruction.
// Failure is reported to the running test and leaves path_ empty.
TempDir::TempDir() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) {
    ADD_FAILURE() << "no folder for temporary files: " << error.message();
    return;
  }
  // A name nobody has: creating the folder fails where one is there.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("tu_test_" + std::to_string(random()));
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
      return;
    }
    // An existing folder of that name gives false without an error, so only real errors end the
    // retries.
    if (error) break;
  }
  ADD_FAILURE() << "cannot make a folder in " << base.generic_string() << ": " << error.message();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
