// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/wayland_seat.h"

#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

namespace host {
namespace {

// The few entry points of libwayland-client this takes, by their C names.
// Its protocol objects are opaque here; the interfaces are its exported
// tables, passed on as they are.
struct Wayland {
  // Each pointer is null until LoadWayland fills it, so the struct may be used only after that
  // function has returned true.
  void* (*display_connect)(const char*) = nullptr;
  void (*display_disconnect)(void*) = nullptr;
  int (*display_get_fd)(void*) = nullptr;
  int (*display_dispatch)(void*) = nullptr;
  int (*display_dispatch_pending)(void*) = nullptr;
  int (*display_flush)(void*) = nullptr;
  void* (*marshal_constructor)(void*, uint32_t, const void*, ...) = nullptr;
  void* (*marshal_constructor_versioned)(void*, uint32_t, const void*, uint32_t, ...) = nullptr;
  int (*add_listener)(void*, void (**)(void), void*) = nullptr;
  void (*proxy_destroy)(void*) = nullptr;
  const void* registry_interface = nullptr;
  const void* callback_interface = nullptr;
  const void* seat_interface = nullptr;
};

// Requests by their opcodes in the core protocol.
constexpr uint32_t kDisplaySync = 0, kDisplayGetRegistry = 1, kRegistryBind = 0;
constexpr uint32_t kSeatKeyboard = 2;  // wl_seat.capability

// T is deduced from the field passed as `out`, so functions and data tables both come through
// here. Nothing checks the signature: field type and symbol name have to be kept matching by hand.
template <typename T>
bool Find(void* lib, const char* name, T& out) {
  out = reinterpret_cast<T>(dlsym(lib, name));
  return out != nullptr;
}

// Kept loaded to the end of the process, as SDL keeps it.
bool LoadWayland(Wayland& w) {
  void* lib = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  // The chain stops at the first symbol that is not found and leaves the later fields null.
  return Find(lib, "wl_display_connect", w.display_connect) &&
         Find(lib, "wl_display_disconnect", w.display_disconnect) &&
         Find(lib, "wl_display_get_fd", w.display_get_fd) &&
         Find(lib, "wl_display_dispatch", w.display_dispatch) &&
         Find(lib, "wl_display_dispatch_pending", w.display_dispatch_pending) &&
         Find(lib, "wl_display_flush", w.display_flush) &&
         Find(lib, "wl_proxy_marshal_constructor", w.marshal_constructor) &&
         Find(lib, "wl_proxy_marshal_constructor_versioned", w.marshal_constructor_versioned) &&
         Find(lib, "wl_proxy_add_listener", w.add_listener) &&
         Find(lib, "wl_proxy_destroy", w.proxy_destroy) &&
         Find(lib, "wl_registry_interface", w.registry_interface) &&
         Find(lib, "wl_callback_interface", w.callback_interface) &&
         Find(lib, "wl_seat_interface", w.seat_interface);
}

// Filled by the registry listener during the first round trip, then used to bind each seat.
struct Globals {
  std::vector<uint32_t> seats;  // their global names
};

// libwayland treats a listener as an array of function pointers indexed by event number, so the
// fields must stay in the protocol's order.
struct RegistryListener {
  void (*global)(void*, void*, uint32_t, const char*, uint32_t);
  void (*global_remove)(void*, void*, uint32_t);
};
// The empty handler is needed: libwayland aborts when an event arrives whose entry is null.
constexpr RegistryListener kRegistryListener = {
    [](void* data, void*, uint32_t name, const char* interface, uint32_t) {
      if (std::string(interface) == "wl_seat") static_cast<Globals*>(data)->seats.push_back(name);
    },
    [](void*, void*, uint32_t) {},
};

// The name event exists from version 2 of wl_seat; its entry keeps the table complete although the
// seats are bound at version 1.
struct SeatListener {
  void (*capabilities)(void*, void*, uint32_t);
  void (*name)(void*, void*, const char*);
};
constexpr SeatListener kSeatListener = {
    [](void* data, void*, uint32_t capabilities) {
      // The flag is only ever set, never cleared, so one bool serves all seats. With capabilities
      // 1 (pointer) and then 3 (pointer and keyboard), 3 & 2 is not zero and the answer is true.
      if (capabilities & kSeatKeyboard) *static_cast<bool*>(data) = true;
    },
    [](void*, void*, const char*) {},
};

struct CallbackListener {
  void (*done)(void*, void*, uint32_t);
};
constexpr CallbackListener kCallbackListener = {
    [](void* data, void*, uint32_t) { *static_cast<bool*>(data) = true; },
};

// The library keeps both pointers, not copies. The tables are therefore constants of the
// namespace, and `data` has to live as long as events can be dispatched to the proxy.
template <typename Listener>
int Listen(const Wayland& w, void* proxy, const Listener& listener, void* data) {
  return w.add_listener(proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)),
                        data);
}

// wl_display_roundtrip with a time limit: every request sent so far has been
// answered when the sync that follows them is.
bool RoundTrip(const Wayland& w, void* display, int timeout_ms) {
  // The trailing null holds the place of the new object's id, which the library fills in.
  void* callback = w.marshal_constructor(display, kDisplaySync, w.callback_interface, nullptr);
  if (!callback) return false;
  bool done = false;
  Listen(w, callback, kCallbackListener, &done);
  // One fixed deadline on a steady clock: neither unrelated events nor a changed wall clock extend
  // the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done) {
    // Events already read are dispatched before the poll, which sees only the socket and could
    // wait for an answer that is already in the queue.
    if (w.display_dispatch_pending(display) < 0) break;
    if (done) break;
    // EAGAIN means that the socket is full for now; what is left stays buffered for the next pass.
    if (w.display_flush(display) < 0 && errno != EAGAIN) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast cuts to whole milliseconds, so a remainder of 0.6 ms counts as time up.
    if (left.count() <= 0) break;
    pollfd p{w.display_get_fd(display), POLLIN, 0};
    const int ready = poll(&p, 1, int(left.count()));
    // A signal is no failure: the next pass works out the time left from the same deadline.
    if (ready < 0 && errno == EINTR) continue;
    // Zero is the time limit. Dispatch blocks when there is nothing to read, so it runs only after
    // the poll has reported something.
    if (ready <= 0 || w.display_dispatch(display) < 0) break;
  }
  // The loop's exits all lead here, because the listener points at `done` on this stack frame.
  w.proxy_destroy(callback);
  return done;
}

}  // namespace

// Takes two round trips, one for the list of globals and one for the capabilities of the seats
// bound from it. With a limit of 500 ms the two can wait about 1000 ms together.
WaylandKeyboard ProbeWaylandKeyboard(const std::string& socket, int timeout_ms) {
  Wayland w;
  if (!LoadWayland(w)) return WaylandKeyboard::kUnknown;
  void* display = w.display_connect(socket.c_str());
  if (!display) return WaylandKeyboard::kUnknown;
  // Stands unless the round trips needed succeed, so a null registry or a timeout in either one
  // ends as kNoAnswer.
  WaylandKeyboard result = WaylandKeyboard::kNoAnswer;
  Globals globals;
  std::vector<void*> proxies;
  void* registry =
      w.marshal_constructor(display, kDisplayGetRegistry, w.registry_interface, nullptr);
  if (registry) {
    proxies.push_back(registry);
    Listen(w, registry, kRegistryListener, &globals);
    if (RoundTrip(w, display, timeout_ms)) {
      bool keyboard = false;
      // Nothing is dispatched inside this loop, so the registry listener cannot grow the vector
      // while it is being walked.
      for (uint32_t name : globals.seats) {
        // Version 1 has the capabilities event, and nothing more is asked.
        void* seat = w.marshal_constructor_versioned(registry, kRegistryBind, w.seat_interface, 1,
                                                     name, "wl_seat", 1u, nullptr);
        if (!seat) continue;
        proxies.push_back(seat);
        Listen(w, seat, kSeatListener, &keyboard);
      }
      if (globals.seats.empty()) {
        result = WaylandKeyboard::kNoSeat;
      } else if (RoundTrip(w, display, timeout_ms)) {
        result = keyboard ? WaylandKeyboard::kKeyboard : WaylandKeyboard::kNoKeyboard;
      }
    }
  }
  // Proxies belong to the connection and go before it. `keyboard` is out of scope by now, so no
  // events may be dispatched from here on.
  for (void* proxy : proxies) w.proxy_destroy(proxy);
  w.display_disconnect(display);
  return result;
}

std::string WaylandUnusable(WaylandKeyboard keyboard) {
  switch (keyboard) {
    case WaylandKeyboard::kNoAnswer:
      return "does not answer";
    case WaylandKeyboard::kNoSeat:
      return "has no keyboard (no seat)";
    case WaylandKeyboard::kNoKeyboard:
      return "has no keyboard";
    // Named instead of left to a default, so a compiler that warns about switches points out a new
    // value.
    case WaylandKeyboard::kUnknown:
    case WaylandKeyboard::kKeyboard:
      break;
  }
  return "";
}

}  // namespace host
