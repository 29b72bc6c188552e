// SPDX-License-Identifier: GPL-2.0-or-later
// Closing the window ends the program at once with exit code 255, and SIGTERM
// ends a windowed program at once too. Needs Xvfb (skipped without it); the
// window is closed as a window manager closes it, with a WM_DELETE_WINDOW
// message. libX11 is loaded at run time, so the test needs no X11 at build
// time beyond its header.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/faults/process.h"
#include "tests/support/xvfb.h"

// Last: Xlib defines macros such as None, True and Success.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using faults::kTika;
using faults::kUmzug;
using faults::ProcessResult;
using faults::ProcessSpec;
using faults::RunProcess;

// The executable `name` in PATH, or nothing.
std::optional<std::string> FindOnPath(const std::string& name) {
  std::string found = testing_support::FindInPath(name);
  if (found.empty()) return std::nullopt;
  return found;
}

// The few Xlib calls needed, looked up at run time.
struct Xlib {
  void* handle = nullptr;
  decltype(&XOpenDisplay) OpenDisplay = nullptr;
  decltype(&XCloseDisplay) CloseDisplay = nullptr;
  decltype(&XInternAtom) InternAtom = nullptr;
  decltype(&XQueryTree) QueryTree = nullptr;
  decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&XSendEvent) SendEvent = nullptr;
  decltype(&XFlush) Flush = nullptr;
  decltype(&XFree) Free = nullptr;

  bool Load() {
    handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    auto get = [this](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
      return fn != nullptr;
    };
    return get(OpenDisplay, "XOpenDisplay") && get(CloseDisplay, "XCloseDisplay") &&
           get(InternAtom, "XInternAtom") && get(QueryTree, "XQueryTree") &&
           get(GetWindowProperty, "XGetWindowProperty") && get(SendEvent, "XSendEvent") &&
           get(Flush, "XFlush") && get(Free, "XFree");
  }
  ~Xlib() {
    if (handle) dlclose(handle);
  }
};

// The top-level window whose _NET_WM_PID is `pid`, or 0.
Window FindWindowOf(Xlib& x, Display* d, pid_t pid) {
  const Atom net_wm_pid = x.InternAtom(d, "_NET_WM_PID", True);
  if (net_wm_pid == None) return 0;
  Window root_return, parent_return, *children = nullptr;
  unsigned int count = 0;
  if (!x.QueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count))
    return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (x.GetWindowProperty(d, children[i], net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                            &items, &after, &data) == Success &&
        data && items == 1 && format == 32) {
      if (pid_t(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
    }
    if (data) x.Free(data);
  }
  if (children) x.Free(children);
  return found;
}

void SendDeleteWindow(Xlib& x, Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = x.InternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(x.InternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  x.SendEvent(d, w, False, NoEventMask, &e);
  x.Flush(d);
}

class WindowFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto xvfb = FindOnPath("Xvfb");
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    if (!x_.Load()) GTEST_SKIP() << "libX11.so.6 cannot be loaded";
    server_.emplace(*xvfb, "1600x1200x24");
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
  }

  // Runs the program in a window; once its window is there, `act` is called
  // with the display, the window and the pid (once).
  ProcessResult RunWindowed(const std::string& binary,
                            const std::function<void(Display*, Window, pid_t)>& act,
                            bool& window_seen) {
    ProcessSpec spec;
    // A key long after the test: a program that is still running then did
    // not end at once.
    spec.args = {binary, "--key=60000:Enter", "--scale=1"};
    // Under LeakSanitizer: what system libraries keep to the end is not ours.
    spec.env = {"DISPLAY=" + server_->display(),
                "LSAN_OPTIONS=suppressions=" TU_SOURCE_DIR "/tests/lsan.supp"};
    spec.hang_guard_ms = 30'000;
    Display* d = nullptr;
    spec.while_running = [&](pid_t pid) {
      if (!d) d = x_.OpenDisplay(server_->display().c_str());
      if (!d) return false;
      const Window w = FindWindowOf(x_, d, pid);
      if (!w) return false;
      window_seen = true;
      act(d, w, pid);
      return true;
    };
    ProcessResult r = RunProcess(spec);
    if (d) x_.CloseDisplay(d);
    return r;
  }

  Xlib x_;
  std::optional<testing_support::Xvfb> server_;
};

TEST_F(WindowFaults, ClosingTheWindowEndsTheProgramWith255) {
  for (const std::string& binary : {kTika, kUmzug}) {
    bool seen = false;
    const ProcessResult r = RunWindowed(
        binary, [&](Display* d, Window w, pid_t) { SendDeleteWindow(x_, d, w); }, seen);
    ASSERT_TRUE(seen) << binary << ": no window appeared; stderr: " << r.err;
    ASSERT_FALSE(r.hung) << binary << " did not end when its window was closed";
    EXPECT_TRUE(r.exited && r.exit_code == 255) << binary << ": exit " << r.exit_code << ", signal "
                                                << r.term_signal << "; stderr: " << r.err;
  }
}

TEST_F(WindowFaults, SigtermEndsAWindowedProgramAtOnce) {
  for (const std::string& binary : {kTika, kUmzug}) {
    bool seen = false;
    const ProcessResult r = RunWindowed(
        binary, [](Display*, Window, pid_t pid) { kill(pid, SIGTERM); }, seen);
    ASSERT_TRUE(seen) << binary << ": no window appeared; stderr: " << r.err;
    ASSERT_FALSE(r.hung);
    EXPECT_TRUE(r.exited && r.exit_code == 128 + SIGTERM) << binary << ": exit " << r.exit_code;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST_F(WindowFaults, SigintIsCtrlBreakInAWindowToo) {
  for (const std::string& binary : {kTika, kUmzug}) {
    bool seen = false;
    const ProcessResult r = RunWindowed(
        binary, [](Display*, Window, pid_t pid) { kill(pid, SIGINT); }, seen);
    ASSERT_TRUE(seen) << binary;
    ASSERT_FALSE(r.hung);
    EXPECT_TRUE(r.exited && r.exit_code == 255) << binary << ": exit " << r.exit_code;
    EXPECT_EQ(r.out.substr(0, 2), "^C") << r.out;
  }
}

}  // namespace
