// SPDX-License-Identifier: GPL-2.0-or-later
// The real binaries in real windows on an X server of the test's own (Xvfb):
// runs them, reads back what the server shows and types into them, and makes
// the headless frames that the window must show.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/faults/process.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"
#include "tests/window/screen_match.h"

namespace window_test {

using faults::kTika;
using faults::kUmzug;
using faults::ProcessResult;

inline const std::vector<std::string> kCalendar1996 = {"--date=1995-03-05", "--time=09:04", "1996"};

// The headless run of `binary` with `args` (a key at `end_ms` ends it): its
// screens at times first, first + step, ... up to last (ms).
std::vector<Picture> HeadlessFrames(const std::string& binary, const std::vector<std::string>& args,
                                    int first, int last, int step, int end_ms);

using testing_support::TempDir;

// Milliseconds since `since` (a steady clock's reading from Now()).
long long Now();

class RealWindow : public ::testing::Test {
 public:
  // Starts Xvfb with one screen of `screen` (and the arguments `extra`) and
  // connects to it; skips only when Xvfb is not installed.
  void StartServer(const std::string& screen = "1600x1200x24",
                   const std::vector<std::string>& extra = {});
  void SetUp() override { StartServer(); }

  struct Run {
    pid_t pid = 0;
    unsigned long window = 0;
    long long started = 0;  // Now() at the start
    long long Elapsed() const { return Now() - started; }
  };
  // Runs `args` (args[0] the binary) in a window; once the window is there,
  // `act` is called once with it. `cwd`: the folder it runs in.
  ProcessResult RunWindowed(const std::vector<std::string>& args,
                            const std::function<void(Run&)>& act, bool& window_seen,
                            const std::string& cwd = "", std::vector<std::string> env = {});

  // Captures the window until it shows one of `frames`; gives the index, or
  // -1 after `timeout_ms` (with the closest mismatch in `why`).
  int WaitUntilShown(unsigned long window, const std::vector<Picture>& frames, Scaling scaling,
                     int timeout_ms, std::string& why, Rgb border = {0, 0, 0});
  // What the window shows, read every few milliseconds for `ms`.
  std::vector<Picture> CaptureFor(unsigned long window, int ms);
  // Waits until `ok` holds, for at most `timeout_ms`.
  static bool WaitFor(const std::function<bool()>& ok, int timeout_ms);
  // Waits (inside a run) until the program has run `ms` since the start.
  static void WaitUntil(const Run& run, long long ms) {
    WaitFor([&] { return run.Elapsed() >= ms; }, int(ms));
  }

  std::optional<testing_support::Xvfb> server_;
  std::unique_ptr<testing_support::XClient> x_;
};

}  // namespace window_test
