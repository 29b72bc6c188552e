// SPDX-License-Identifier: GPL-2.0-or-later
// A test's own connection to an X server: finds a program's window, reads
// its pixels back from the server (XGetImage) and types keys and clicks into
// it through the XTest extension, as a user would. libX11 and libXtst are
// loaded at run time.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_file.h"

namespace testing_support {

struct WindowGeometry {
  int x = 0, y = 0;  // on the root window
  int w = 0, h = 0;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

class XClient {
 public:
  // Connects to `display`; ok() is false when libX11 or libXtst cannot be
  // loaded (reason() says which) or the server does not answer.
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool ok() const { return display_ != nullptr; }
  const std::string& reason() const { return reason_; }

  // The top-level window whose _NET_WM_PID is `pid` (a mapped one before
  // others), or 0.
  unsigned long WindowOfPid(pid_t pid);
  // Where the window is on the root and how large; nothing once it is gone.
  std::optional<WindowGeometry> Geometry(unsigned long window);
  // WM_NAME.
  std::string Name(unsigned long window);
  // Whether the window is mapped (viewable).
  bool Viewable(unsigned long window);
  // The screen's size.
  WindowGeometry Screen();
  // The window's pixels as the server holds them (the root window: the whole
  // screen); false when they cannot be read.
  bool Capture(unsigned long window, Picture& out);
  unsigned long Root();

  // Gives the window the keyboard focus.
  void Focus(unsigned long window);
  // Presses the keys named by X keysym names ("Return", "Alt_L", "Print") in
  // order, then releases them in reverse.
  bool Type(const std::vector<std::string>& keysyms);
  // Presses the key of an X keysym name and keeps it down, so that the
  // server repeats it as it does a held key; Release lets it go.
  bool Press(const std::string& keysym);
  bool Release(const std::string& keysym);
  // Presses and releases an X key code as it is (any layout), with the key
  // codes of `held` held down around it.
  bool TypeKeycode(unsigned keycode, const std::vector<unsigned>& held = {});
  // A click of the first button in the window's middle.
  bool Click(unsigned long window);
  // Asks the window to close, as a window manager's close button does
  // (WM_DELETE_WINDOW).
  void Close(unsigned long window);
  // Waits until the server has handled everything sent.
  void Sync();

 private:
  struct Api;
  unsigned KeycodeOf(const std::string& keysym);
  bool FakeKeysym(const std::string& keysym, bool down);
  std::unique_ptr<Api> x_;
  void* display_ = nullptr;
  std::string reason_;
};

}  // namespace testing_support
