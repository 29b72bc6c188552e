// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace testing_support {

// The server reports its display number on a pipe once it accepts connections.
Xvfb::Xvfb(const std::string& binary, const std::string& screen,
           const std::vector<std::string>& extra) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fd = std::to_string(fds[1]);
  // -noreset: the server would reset whenever its last client goes, drop what
  // that client set (the keyboard layout), and refuse the next one for a
  // while.
  std::vector<const char*> argv = {binary.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                                   screen.c_str(), "-nolisten",  "tcp",      "-noreset"};
  for (const std::string& e : extra) argv.push_back(e.c_str());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv.data()),
                  environ) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Generous: a loaded machine may take a while to start the server.
  while (pid_ > 0 && poll(&p, 1, 30000) == 1) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

ScopedDisplay::ScopedDisplay(const std::string& display) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    saved_.push_back({name, value != nullptr, value ? value : ""});
    unsetenv(name);
  }
  setenv("DISPLAY", display.c_str(), 1);
}

ScopedDisplay::~ScopedDisplay() {
  for (const Saved& s : saved_) {
    if (s.was_set) {
      setenv(s.name.c_str(), s.value.c_str(), 1);
    } else {
      unsetenv(s.name.c_str());
    }
  }
}

std::vector<std::string> WindowNames(const std::string& display) {
  std::vector<std::string> names;
  // Loaded once and kept: libX11 registers handlers of its own.
  static void* const x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return names;
#define TU_X11(name) const auto name = reinterpret_cast<decltype(&::name)>(dlsym(x11, #name))
  TU_X11(XOpenDisplay);
  TU_X11(XCloseDisplay);
  TU_X11(XDefaultRootWindow);
  TU_X11(XQueryTree);
  TU_X11(XFetchName);
  TU_X11(XFree);
#undef TU_X11
  if (!XOpenDisplay || !XCloseDisplay || !XDefaultRootWindow || !XQueryTree || !XFetchName ||
      !XFree) {
    return names;
  }
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return names;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, XDefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      if (XFetchName(d, children[i], &name) && name) {
        names.push_back(name);
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  XCloseDisplay(d);
  return names;
}

}  // namespace testing_support
