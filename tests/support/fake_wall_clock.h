// SPDX-License-Identifier: GPL-2.0-or-later
// A fake wall clock for a real binary: a small library, preloaded, through
// which CLOCK_REALTIME (and time(), gettimeofday()) reads a fixed start plus
// the monotonic time since the process began, plus two jumps from set moments
// on. The test's environment for the binary sets them:
//   TU_FAKE_WALL_START_S        the start, in seconds since 1970 (UTC)
//   TU_FAKE_WALL_JUMP_AFTER_MS  when the first jump comes (monotonic time)
//   TU_FAKE_WALL_JUMP_S         by how much it jumps
//   TU_FAKE_WALL_JUMP2_AFTER_MS, TU_FAKE_WALL_JUMP2_S  the second jump
#pragma once

#include <optional>
#include <string>

namespace testing_support {

// Builds the library into `dir` with the system's C compiler and gives its
// path, for LD_PRELOAD; nothing, with the reason in `why`, without a C
// compiler or when it does not build.
std::optional<std::string> BuildFakeWallClock(const std::string& dir, std::string& why);

}  // namespace testing_support
