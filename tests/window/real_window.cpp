// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/window/real_window.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace window_test {

// Gets the expected frames from a headless run through PNG files, and runs the same programs in a
// window on a private X server to read back what is shown. StartServer has to come first, since
// RunWindowed takes the display name from server_ and finds the window through x_. The callback
// given to RunWindowed then captures and waits while the program runs. Deadlines rest on this
// steady clock, so changing the system time does not move them.
long long Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::vector<Picture> HeadlessFrames(const std::string& binary, const std::vector<std::string>& args,
                                    int first, int last, int step, int end_ms) {
  char pattern[] = "/tmp/tu_frames_XXXXXX";
  const std::string dir = mkdtemp(pattern) ? pattern : "";
  std::vector<std::string> run{binary, "--headless"};
  std::vector<std::string> files;
  // Both ends count: 3000 to 9000 in steps of 50 gives 121 files. The step must be above 0.
  for (int t = first; t <= last; t += step) {
    files.push_back(dir + "/" + std::to_string(t) + ".png");
    run.push_back("--screenshot=" + std::to_string(t) + ":" + files.back());
  }
  run.push_back("--key=" + std::to_string(end_ms) + ":Enter");
  run.insert(run.end(), args.begin(), args.end());
  const ProcessResult r = faults::RunArgs(run);
  std::vector<Picture> frames;
  for (const std::string& f : files) {
    Picture p;
    // An unreadable file is left out and later indexes shift, so only the full count proves that
    // index i belongs to first + i * step.
    if (r.exited && testing_support::ReadPng(f, p)) frames.push_back(std::move(p));
    // Removed even after a failed run, because rmdir only takes an empty folder.
    std::remove(f.c_str());
  }
  rmdir(dir.c_str());
  return frames;
}

void RealWindow::StartServer(const std::string& screen, const std::vector<std::string>& extra) {
  // The client goes before the server it is connected to.
  x_.reset();
  server_.reset();
  const std::string xvfb = testing_support::FindInPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  server_.emplace(xvfb, screen, extra);
  ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
  x_ = std::make_unique<testing_support::XClient>(server_->display());
  ASSERT_TRUE(x_->ok()) << x_->reason();
}

ProcessResult RealWindow::RunWindowed(const std::vector<std::string>& args,
                                      const std::function<void(Run&)>& act, bool& window_seen,
                                      const std::string& cwd, std::vector<std::string> env) {
  faults::ProcessSpec spec;
  // env changes the folder and then becomes the program, so the pid stays the one that WindowOfPid
  // looks for.
  if (!cwd.empty()) spec.args = {"/usr/bin/env", "-C", cwd};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  env.push_back("DISPLAY=" + server_->display());
  // Under LeakSanitizer: what system libraries keep to the end is not ours.
  env.push_back("LSAN_OPTIONS=suppressions=" TU_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
  spec.env = env;
  spec.hang_guard_ms = 40'000;
  Run run;
  run.started = Now();
  window_seen = false;
  spec.while_running = [&](pid_t pid) {
    run.pid = pid;
    run.window = x_->WindowOfPid(pid);
    if (!run.window || !x_->Viewable(run.window)) return false;
    window_seen = true;
    act(run);
    return true;
  };
  return faults::RunProcess(spec);
}

int RealWindow::WaitUntilShown(unsigned long window, const std::vector<Picture>& frames,
                               Scaling scaling, int timeout_ms, std::string& why, Rgb border) {
  const long long until = Now() + timeout_ms;
  why = "the window could not be read";
  do {
    Picture shown;
    if (x_->Capture(window, shown)) {
      // A match leaves why untouched; a miss replaces it, so after a timeout it describes the last
      // capture that could be read.
      const int found = FindShown(shown, frames, border, scaling, &why);
      if (found >= 0) return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Now() < until);
  return -1;
}

std::vector<Picture> RealWindow::CaptureFor(unsigned long window, int ms) {
  std::vector<Picture> shots;
  const long long until = Now() + ms;
  while (Now() < until) {
    Picture p;
    if (x_->Capture(window, p)) shots.push_back(std::move(p));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return shots;
}

bool RealWindow::WaitFor(const std::function<bool()>& ok, int timeout_ms) {
  const long long until = Now() + timeout_ms;
  // Tested before the deadline, so the condition runs at least once and still counts if it came
  // true during the last sleep.
  while (!ok()) {
    if (Now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace window_test
