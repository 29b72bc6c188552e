// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/fake_wayland.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {
namespace {

// Every message: the object's id, then its size in bytes (high half) and
// opcode (low half), then its arguments in 32-bit words.
constexpr uint32_t kDisplay = 1;
// Requests and events are numbered separately, so equal opcodes do not clash: the direction of a
// message and its object tell them apart.
constexpr uint16_t kSync = 0, kGetRegistry = 1;  // wl_display requests
constexpr uint16_t kDone = 0, kDeleteId = 1;     // wl_callback.done, wl_display.delete_id
constexpr uint16_t kBind = 0, kGlobal = 0;       // wl_registry
constexpr uint16_t kCapabilities = 0;            // wl_seat event
constexpr uint32_t kCompositorName = 100;        // the global name of wl_compositor

// Words travel in the host's byte order, so a plain copy decodes them. The caller must make sure
// that four bytes are there from `at` on.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  uint32_t w = 0;
  std::memcpy(&w, &b[at], 4);
  return w;
}

class Message {
 public:
  Message(uint32_t object, uint16_t opcode) : object_(object), opcode_(opcode) {}
  Message& Uint(uint32_t v) {
    const size_t at = args_.size();
    args_.resize(at + 4);
    std::memcpy(&args_[at], &v, 4);
    return *this;
  }
  // The length counts the closing zero byte but not the padding to a whole word: "wl_compositor"
  // is sent as length 14 in 16 bytes. The zero fill of resize supplies both the terminator and the
  // padding.
  Message& String(const std::string& s) {
    Uint(uint32_t(s.size() + 1));
    const size_t at = args_.size();
    args_.resize(at + ((s.size() + 1 + 3) & ~size_t(3)), 0);
    std::memcpy(&args_[at], s.data(), s.size());
    return *this;
  }
  void SendTo(int fd) const {
    std::vector<uint8_t> out(8 + args_.size());
    // The size includes the 8 header bytes: a wl_seat global has 20 bytes of arguments, so its
    // size is 28.
    const uint32_t head[2] = {object_, uint32_t(out.size()) << 16 | opcode_};
    std::memcpy(out.data(), head, 8);
    std::memcpy(out.data() + 8, args_.data(), args_.size());
    // A client that has gone is no reason to end the test (SIGPIPE).
    (void)!send(fd, out.data(), out.size(), MSG_NOSIGNAL);
  }

 private:
  uint32_t object_;
  uint16_t opcode_;
  std::vector<uint8_t> args_;
};

}  // namespace

// listen_ is set only once bind and listen have succeeded, so after any earlier return ok() is
// false and no thread runs.
FakeWayland::FakeWayland(std::string path, std::vector<uint32_t> seat_capabilities, bool silent)
    : path_(std::move(path)), seats_(std::move(seat_capabilities)), silent_(silent) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, which keeps room for the closing zero byte.
  if (path_.size() >= sizeof address.sun_path || pipe(stop_) != 0) return;
  std::memcpy(address.sun_path, path_.c_str(), path_.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // bind fails on a path that exists, so a socket file left behind has to go first.
  unlink(path_.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 4) != 0) {
    close(fd);
    return;
  }
  listen_ = fd;
  thread_ = std::thread([this] { Serve(); });
}

FakeWayland::~FakeWayland() {
  if (thread_.joinable()) {
    (void)!write(stop_[1], "x", 1);
    // The byte in the pipe wakes poll, which has no timeout. The join must come before the closes
    // below, as the thread still uses these descriptors.
    thread_.join();
  }
  for (int fd : {listen_, stop_[0], stop_[1]}) {
    if (fd >= 0) close(fd);
  }
  if (listen_ >= 0) unlink(path_.c_str());
}

void FakeWayland::Serve() {
  std::vector<int> clients;
  std::vector<std::vector<uint8_t>> pending;
  for (;;) {
    // Rebuilt every round: entry 0 is the stop pipe, 1 the listening socket, and 2 + i belongs to
    // clients[i]. `clients` and `pending` must stay in step.
    std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
    for (int c : clients) fds.push_back({c, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) break;
    // The clients polled; one accepted now is read in the next round.
    const size_t polled = clients.size();
    if (fds[1].revents & POLLIN) {
      const int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        clients.push_back(c);
        pending.emplace_back();
      }
    }
    for (size_t i = 0; i < polled; ++i) {
      if (!fds[2 + i].revents) continue;
      uint8_t buffer[4096];
      const ssize_t n = read(clients[i], buffer, sizeof buffer);
      if (n <= 0) {
        close(clients[i]);
        clients.erase(clients.begin() + long(i));
        pending.erase(pending.begin() + long(i));
        break;  // the poll list no longer matches; poll again
      }
      // Even a silent server reads and discards, otherwise poll would keep reporting the same
      // bytes.
      if (silent_) continue;
      // A stream may cut a message anywhere, so the unfinished tail waits in `pending` for the
      // next read.
      pending[i].insert(pending[i].end(), buffer, buffer + n);
      Answer(clients[i], pending[i]);
    }
  }
  for (int c : clients) close(c);
}

void FakeWayland::Answer(int client, std::vector<uint8_t>& in) {
  while (in.size() >= 8) {
    const uint32_t object = Word(in, 0);
    const uint32_t size = Word(in, 4) >> 16;
    const uint16_t opcode = uint16_t(Word(in, 4) & 0xFFFF);
    // An incomplete message stays for a later call. A size below 8 also stops here, since a size
    // of 0 would erase nothing and loop forever.
    if (size < 8 || in.size() < size) break;
    if (object == kDisplay && opcode == kGetRegistry) {
      registry_ = Word(in, 8);
      Message(registry_, kGlobal)
          .Uint(kCompositorName)
          .String("wl_compositor")
          .Uint(4)
          .SendTo(client);
      for (size_t s = 0; s < seats_.size(); ++s) {
        // Seats get the global names 1, 2 and so on in the order of seats_, which is how a later
        // bind finds its capabilities again.
        Message(registry_, kGlobal).Uint(uint32_t(s + 1)).String("wl_seat").Uint(7).SendTo(client);
      }
    } else if (object == kDisplay && opcode == kSync) {
      const uint32_t callback = Word(in, 8);
      // Requests are answered in order, so a client that syncs after asking for the registry has
      // all the globals by the time this arrives.
      Message(callback, kDone).Uint(0).SendTo(client);
      Message(kDisplay, kDeleteId).Uint(callback).SendTo(client);
    } else if (object == registry_ && opcode == kBind) {
      // name, interface (string), version, new id
      const uint32_t name = Word(in, 8);
      const uint32_t length = Word(in, 12);
      // Offset of the version word, behind the padded string. For "wl_seat" the length is 8, so
      // the version is at 24 and the new id at 28, in a message of 32 bytes.
      const size_t after = 16 + ((length + 3) & ~uint32_t(3));
      const uint32_t id = after + 8 <= size ? Word(in, after + 4) : 0;
      // Binding the compositor gets no reply, as its name lies outside the seats' range.
      if (id && name >= 1 && name <= seats_.size()) {
        Message(id, kCapabilities).Uint(seats_[name - 1]).SendTo(client);
      }
    }
    // Requests not handled above are dropped here unanswered, which keeps the next header at the
    // front.
    in.erase(in.begin(), in.begin() + size);
  }
}

}  // namespace testing_support
