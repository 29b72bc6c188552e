// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/display_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {
namespace {

// Connects a new socket to `path` (abstract: in the abstract namespace);
// the socket, or -1 with errno and in `failed` the step that failed.
int Connect(const std::string& path, bool abstract, SocketCheck::Failed& failed) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name starts with a zero byte, which the cleared address already holds; the path
  // goes after it.
  const size_t offset = abstract ? 1 : 0;
  // Refusing an equal length too keeps at least one zero byte behind the path.
  if (path.size() + offset >= sizeof address.sun_path) {
    failed = SocketCheck::Failed::kConnect;
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    failed = SocketCheck::Failed::kSocket;
    return -1;
  }
  // The length counts just the bytes in use. In an abstract name every counted byte is part of the
  // name, so trailing zeros would make it a different one.
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // close may set errno itself, and the caller reports the error of connect.
    const int error = errno;
    close(fd);
    errno = error;
    failed = SocketCheck::Failed::kConnect;
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> X11SocketPath(std::string_view display) {
  // The last colon separates host and number, so a host that contains colons stays whole and is
  // turned down below.
  const size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return std::nullopt;
  std::string_view number = display.substr(colon + 1);
  // Drops the screen: "0.1" becomes "0". Without a dot, find gives npos and the whole number is
  // kept.
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return "/tmp/.X11-unix/X" + std::string(number);
}

std::optional<std::string> WaylandSocketPath(std::string_view name, const char* runtime_dir) {
  if (name.empty()) return std::nullopt;
  if (name.front() == '/') return std::string(name);
  if (!runtime_dir || !*runtime_dir) return std::nullopt;
  return std::string(runtime_dir) + "/" + std::string(name);
}

SocketCheck CheckSocket(const std::string& path, int connections, bool abstract_too) {
  SocketCheck check;
  // The sockets stay open until the loop is done, so a limit on open files shows up as it would
  // for a client that needs them all at once.
  std::vector<int> open;
  for (int i = 0; i < connections; ++i) {
    SocketCheck::Failed failed = SocketCheck::Failed::kNothing;
    int fd = abstract_too ? Connect(path, true, failed) : -1;
    // A failed connect to the abstract name leads on to the path in the file system. When no
    // socket could be made at all, a second attempt is skipped and the first error stands.
    if (fd < 0 && failed != SocketCheck::Failed::kSocket) fd = Connect(path, false, failed);
    if (fd < 0) {
      check.failed = failed;
      // Read before the sockets are closed below, since close can change errno.
      check.error = errno;
      break;
    }
    open.push_back(fd);
  }
  for (int fd : open) close(fd);
  return check;
}

std::string DisplayFailure(const std::string& server, const std::string& place,
                           const std::optional<std::string>& path, int connections,
                           bool abstract_too, const std::string& library_error) {
  if (!path) return "no " + server + " answers on " + place + " (" + library_error + ")";
  const SocketCheck check = CheckSocket(*path, connections, abstract_too);
  const std::string system = std::strerror(check.error);
  switch (check.failed) {
    case SocketCheck::Failed::kSocket:
      return "cannot connect to the " + server + " on " + place + ": " + system;
    case SocketCheck::Failed::kConnect:
      // No such file, or a file nobody listens on, both mean that no server is there. Other
      // errors, such as a denied permission, are worded as a failure to connect.
      if (check.error == ENOENT || check.error == ECONNREFUSED) {
        return "no " + server + " answers on " + place + " (" + *path + ": " + system + ")";
      }
      return "cannot connect to the " + server + " on " + place + " (" + *path + ": " + system +
             ")";
    case SocketCheck::Failed::kNothing:
      break;
  }
  // Every connection succeeded, so the sockets do not explain the failure and the library's own
  // message is given.
  return "the " + server + " on " + place + " answers, but SDL cannot use it (" + library_error +
         ")";
}

}  // namespace host
