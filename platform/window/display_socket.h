// SPDX-License-Identifier: GPL-2.0-or-later
// The sockets a display server listens on here, and why a client could not
// reach them, in the system's own words: SDL says only that a display is not
// available, whether nothing listens there or the process may open no more
// files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The Unix socket of an X display on this machine (":0", "unix:0.1":
// /tmp/.X11-unix/X0); nothing for one on another host, reached over the
// network, or a name that is not an X display's.
std::optional<std::string> X11SocketPath(std::string_view display);
// The socket of a Wayland display: WAYLAND_DISPLAY as it is when absolute,
// else in XDG_RUNTIME_DIR (`runtime_dir`, null when not set); nothing
// without one.
std::optional<std::string> WaylandSocketPath(std::string_view name, const char* runtime_dir);

struct SocketCheck {
  enum class Failed { kNothing, kSocket, kConnect };
  Failed failed = Failed::kNothing;
  int error = 0;  // errno of what failed
};

// Opens `connections` connections to the Unix socket at `path` at once (an
// X11 window takes two), trying the abstract name of the same path first as
// Xlib does when `abstract_too`, and closes them again.
SocketCheck CheckSocket(const std::string& path, int connections, bool abstract_too);

// Why SDL could not start on a display, in one phrase, for `server` ("X
// server") at `place` ("display :0") whose socket is at `path`: "no X server
// answers on display :0 (/tmp/.X11-unix/X0: No such file or directory)",
// "cannot connect to the X server on display :0: Too many open files"; when
// the server answers, that it does, with `library_error` (SDL's). Without a
// path (a display on another host), that no server answers, with
// `library_error`.
std::string DisplayFailure(const std::string& server, const std::string& place,
                           const std::optional<std::string>& path, int connections,
                           bool abstract_too, const std::string& library_error);

}  // namespace host
