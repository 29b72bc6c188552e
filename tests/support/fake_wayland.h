// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in Wayland compositor on a Unix socket: it speaks as much of the
// wire protocol as a client needs to list the globals (the registry) and the
// capabilities of the seats, and nothing more.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class FakeWayland {
 public:
  // Listens at `path` and announces a wl_compositor and one wl_seat for each
  // of `seat_capabilities` (wl_seat.capability bits: 1 pointer, 2 keyboard,
  // 4 touch). `silent`: takes connections, never answers.
  FakeWayland(std::string path, std::vector<uint32_t> seat_capabilities, bool silent = false);
  ~FakeWayland();
  FakeWayland(const FakeWayland&) = delete;
  FakeWayland& operator=(const FakeWayland&) = delete;
  bool ok() const { return listen_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  void Serve();
  // Answers the messages at the front of `in` that are there whole.
  void Answer(int client, std::vector<uint8_t>& in);

  std::string path_;
  std::vector<uint32_t> seats_;
  bool silent_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  uint32_t registry_ = 0;  // the client's id of its registry
  std::thread thread_;
};

}  // namespace testing_support
