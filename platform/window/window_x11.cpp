// SPDX-License-Identifier: GPL-2.0-or-later
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/pc/dos.h"
#include "platform/window/display_socket.h"
#include "platform/window/wayland_seat.h"
#include "platform/window/window_system.h"

namespace host {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The video drivers worth trying: those of the display the environment
// names, else the console's own (KMSDRM). SDL alone would fall back from a
// display that does not answer to another driver, or to its invisible
// "offscreen" one.
std::string DisplayDrivers(const SdlLibrary& sdl) {
  const bool x11 = !Env("DISPLAY").empty();
  const bool wayland = !Env("WAYLAND_DISPLAY").empty();
  std::string list;
  for (int i = 0; i < sdl.GetNumVideoDrivers(); ++i) {
    const std::string name = sdl.GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    const bool named = (name == "x11" && x11) || (name == "wayland" && wayland);
    if ((x11 || wayland) ? !named : (name == "x11" || name == "wayland")) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

// The names of a comma-separated driver list; SDL takes them in any case.
std::vector<std::string> Entries(const std::string& drivers) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= drivers.size()) {
    const size_t end = std::min(drivers.find(',', start), drivers.size());
    std::string entry = drivers.substr(start, end - start);
    for (char& c : entry) c = char(std::tolower(uint8_t(c)));
    if (!entry.empty()) entries.push_back(entry);
    start = end + 1;
  }
  return entries;
}

// SDL 2.26 crashes in SDL_Init on a Wayland compositor without a keyboard
// (a headless one): such a compositor, and one that cannot be reached, is
// taken out of `drivers`, and `why` says what is wrong with it. The window
// is then on X11 where DISPLAY names a display.
void LeaveOutUnusableWayland(std::string& drivers, std::string& why) {
  std::vector<std::string> entries = Entries(drivers);
  const auto wayland = std::find(entries.begin(), entries.end(), "wayland");
  // Not asked for, or a connection handed over by the parent (SDL's own).
  if (wayland == entries.end() || !Env("WAYLAND_SOCKET").empty()) return;
  const std::string name = Env("WAYLAND_DISPLAY").empty() ? "wayland-0" : Env("WAYLAND_DISPLAY");
  const std::optional<std::string> socket = WaylandSocketPath(name, std::getenv("XDG_RUNTIME_DIR"));
  const std::string unusable = socket ? WaylandUnusable(ProbeWaylandKeyboard(*socket, 2000))
                                      : "cannot be reached (XDG_RUNTIME_DIR is not set)";
  if (unusable.empty()) return;
  entries.erase(wayland);
  // Asked for alone (SDL_VIDEODRIVER=wayland): X11, where there is a display.
  if (entries.empty() && !Env("DISPLAY").empty()) entries.push_back("x11");
  drivers.clear();
  for (const std::string& entry : entries) drivers += (drivers.empty() ? "" : ",") + entry;
  why = "the Wayland compositor on " + name + " " + unusable;
}

#if defined(SDL_VIDEO_DRIVER_X11)

struct Xlib {
  decltype(&XInternAtom) InternAtom = nullptr;
  decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&XQueryExtension) QueryExtension = nullptr;
  decltype(&XSetIOErrorHandler) SetIOErrorHandler = nullptr;
  decltype(&XFree) Free = nullptr;
  decltype(&XEventsQueued) EventsQueued = nullptr;
  decltype(&XConnectionNumber) ConnectionFd = nullptr;
  decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
  decltype(&XSync) Sync = nullptr;
  decltype(&XGetErrorText) GetErrorText = nullptr;
  decltype(&XGetErrorDatabaseText) GetErrorDatabaseText = nullptr;
};

// libX11 as SDL loaded it; it stays loaded with SDL.
bool LoadXlib(Xlib& x) {
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!lib) lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  x.InternAtom = reinterpret_cast<decltype(x.InternAtom)>(dlsym(lib, "XInternAtom"));
  x.GetWindowProperty =
      reinterpret_cast<decltype(x.GetWindowProperty)>(dlsym(lib, "XGetWindowProperty"));
  x.QueryExtension = reinterpret_cast<decltype(x.QueryExtension)>(dlsym(lib, "XQueryExtension"));
  x.SetIOErrorHandler =
      reinterpret_cast<decltype(x.SetIOErrorHandler)>(dlsym(lib, "XSetIOErrorHandler"));
  x.Free = reinterpret_cast<decltype(x.Free)>(dlsym(lib, "XFree"));
  x.EventsQueued = reinterpret_cast<decltype(x.EventsQueued)>(dlsym(lib, "XEventsQueued"));
  x.ConnectionFd = reinterpret_cast<decltype(x.ConnectionFd)>(dlsym(lib, "XConnectionNumber"));
  x.SetErrorHandler = reinterpret_cast<decltype(x.SetErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
  x.Sync = reinterpret_cast<decltype(x.Sync)>(dlsym(lib, "XSync"));
  x.GetErrorText = reinterpret_cast<decltype(x.GetErrorText)>(dlsym(lib, "XGetErrorText"));
  x.GetErrorDatabaseText =
      reinterpret_cast<decltype(x.GetErrorDatabaseText)>(dlsym(lib, "XGetErrorDatabaseText"));
  return x.InternAtom && x.GetWindowProperty && x.QueryExtension && x.SetIOErrorHandler && x.Free &&
         x.EventsQueued && x.ConnectionFd && x.SetErrorHandler && x.Sync && x.GetErrorText &&
         x.GetErrorDatabaseText;
}

Display* DisplayOf(const SdlLibrary& sdl, SDL_Window* window) {
  using GetInfo = SDL_bool (*)(SDL_Window*, SDL_SysWMinfo*);
  const auto get = reinterpret_cast<GetInfo>(dlsym(sdl.handle, "SDL_GetWindowWMInfo"));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!get || !get(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

bool HasWindowManager(const Xlib& x, Display* d) {
  const Atom check = x.InternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = x.GetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                         &type, &format, &items, &after, &data) == Success &&
                     data && items == 1;
  if (data) x.Free(data);
  return found;
}

// Xlib ends the process when this returns; it must not.
int LostConnection(Display* d) {
  std::fprintf(stderr, "%s: lost the connection to the X server on display %s\n",
               program_invocation_short_name, DisplayString(d));
  std::exit(pc::kExitBreak);
}

// The first error an X11ErrorTrap caught: Xlib's handler takes no pointer
// of ours, so it is kept here, for the one trap that is set at a time.
struct TrappedError {
  bool caught = false;
  XErrorEvent event{};
};
TrappedError trapped;

int TrapError(Display*, XErrorEvent* e) {
  if (!trapped.caught) {
    trapped.caught = true;
    trapped.event = *e;
  }
  return 0;
}

#endif

}  // namespace

X11ErrorTrap::X11ErrorTrap(const SdlLibrary& sdl, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Xlib x;
  Display* d = DisplayOf(sdl, window);
  if (!d || !LoadXlib(x)) return;
  // Errors of earlier requests are not this trap's.
  x.Sync(d, False);
  trapped = TrappedError{};
  display_ = d;
  previous_ = reinterpret_cast<void*>(x.SetErrorHandler(TrapError));
#else
  (void)sdl;
  (void)window;
#endif
}

X11ErrorTrap::~X11ErrorTrap() {
#if defined(SDL_VIDEO_DRIVER_X11)
  Xlib x;
  if (!display_ || !LoadXlib(x)) return;
  x.Sync(static_cast<Display*>(display_), False);
  x.SetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
#endif
}

std::string X11ErrorTrap::Error() {
#if defined(SDL_VIDEO_DRIVER_X11)
  Xlib x;
  if (!display_ || !LoadXlib(x)) return "";
  Display* d = static_cast<Display*>(display_);
  x.Sync(d, False);
  if (!trapped.caught) return "";
  char text[256] = "";
  x.GetErrorText(d, trapped.event.error_code, text, sizeof text);
  // The request by name where it is one of GLX ("X_GLXCreateContext"), as
  // Xlib's own message names it.
  const std::string number =
      std::to_string(trapped.event.request_code) + "." + std::to_string(trapped.event.minor_code);
  int glx = 0, event = 0, error = 0;
  char request[128] = "";
  if (x.QueryExtension(d, "GLX", &glx, &event, &error) && glx == trapped.event.request_code) {
    const std::string key = "GLX." + std::to_string(trapped.event.minor_code);
    x.GetErrorDatabaseText(d, "XRequest", key.c_str(), "", request, sizeof request);
  }
  return std::string(text) + " in " + (request[0] ? request : "request " + number);
#else
  return "";
#endif
}

bool ChooseVideoDrivers(const SdlLibrary& sdl, std::string& note, std::string& error) {
  // The user's list of drivers, else ours. Set but empty counts as not set;
  // SDL would take it over our list.
  const bool from_user = !Env("SDL_VIDEODRIVER").empty();
  if (!from_user) unsetenv("SDL_VIDEODRIVER");
  std::string drivers = from_user ? Env("SDL_VIDEODRIVER") : DisplayDrivers(sdl);
  if (drivers.empty()) {
    error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    return false;
  }
  LeaveOutUnusableWayland(drivers, note);
  if (drivers.empty()) {
    error = note;
    return false;
  }
  if (from_user) {
    setenv("SDL_VIDEODRIVER", drivers.c_str(), 1);
  } else {
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  return true;
}

// For each display named, what stood in the way of reaching it; `note`,
// when the Wayland display was left out. An X11 window takes two
// connections to the server.
std::string NoDisplay(const std::string& sdl_error, const std::string& note) {
  const std::string x11 = Env("DISPLAY"), wayland = Env("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "no display: DISPLAY and WAYLAND_DISPLAY are not set";
  std::string what;
  if (!x11.empty()) {
    what = DisplayFailure("X server", "display " + x11, X11SocketPath(x11), 2, true, sdl_error);
  }
  if (!note.empty()) {
    what += (what.empty() ? "" : ", ") + note;
  } else if (!wayland.empty()) {
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    what += (what.empty() ? "" : ", ") + DisplayFailure("Wayland compositor", wayland,
                                                        WaylandSocketPath(wayland, runtime_dir), 1,
                                                        false, sdl_error);
  }
  return what;
}

X11Facts X11FactsOf(const SdlLibrary& sdl, SDL_Window* window) {
  X11Facts facts;
#if defined(SDL_VIDEO_DRIVER_X11)
  Xlib x;
  Display* d = DisplayOf(sdl, window);
  if (!d || !LoadXlib(x)) return facts;
  facts.on_x11 = true;
  facts.window_manager = HasWindowManager(x, d);
  int opcode = 0, event = 0, error = 0;
  facts.direct_rendering = x.QueryExtension(d, "DRI3", &opcode, &event, &error) ||
                           x.QueryExtension(d, "DRI2", &opcode, &event, &error);
  // ":0" and "unix:0" are this machine; "host:0" is not.
  const char* name = DisplayString(d);
  const char* colon = name ? std::strrchr(name, ':') : nullptr;
  if (colon && colon != name) {
    const std::string host(name, size_t(colon - name));
    facts.remote = host != "unix" && host != "localhost" && host.rfind("/", 0) != 0;
  }
#else
  (void)sdl;
  (void)window;
#endif
  return facts;
}

void EndOnLostConnection(const SdlLibrary& sdl, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Xlib x;
  if (DisplayOf(sdl, window) && LoadXlib(x)) x.SetIOErrorHandler(LostConnection);
#else
  (void)sdl;
  (void)window;
#endif
}

void X11EventProbe::Attach(const SdlLibrary& sdl, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Xlib x;
  Display* d = DisplayOf(sdl, window);
  if (!d || !LoadXlib(x)) return;
  display_ = d;
  fd_ = x.ConnectionFd(d);
  events_queued_ = reinterpret_cast<int (*)(void*, int)>(x.EventsQueued);
#else
  (void)sdl;
  (void)window;
#endif
}

bool X11EventProbe::TakePending() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!display_) return true;
  const bool readable = readable_;
  readable_ = false;
  return readable || events_queued_(display_, QueuedAlready) > 0;
#else
  return true;
#endif
}

bool X11EventProbe::Wait(int64_t nanos) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!display_) return true;
  // Events read from the socket while waiting for a reply wait in Xlib's queue.
  if (events_queued_(display_, QueuedAlready) > 0) return true;
  pollfd p{fd_, POLLIN, 0};
  const timespec timeout{time_t(nanos / 1'000'000'000), long(nanos % 1'000'000'000)};
  const int ready = ppoll(&p, 1, &timeout, nullptr);
  readable_ = readable_ || ready > 0;
  return ready != 0;  // a signal (-1) ends the wait too
#else
  (void)nanos;
  return true;
#endif
}

}  // namespace host
