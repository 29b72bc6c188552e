// SPDX-License-Identifier: GPL-2.0-or-later
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/dos.h"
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

#if defined(SDL_VIDEO_DRIVER_X11)

struct Xlib {
  decltype(&XInternAtom) InternAtom = nullptr;
  decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&XQueryExtension) QueryExtension = nullptr;
  decltype(&XSetIOErrorHandler) SetIOErrorHandler = nullptr;
  decltype(&XFree) Free = nullptr;
  decltype(&XEventsQueued) EventsQueued = nullptr;
  decltype(&XConnectionNumber) ConnectionFd = nullptr;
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
  return x.InternAtom && x.GetWindowProperty && x.QueryExtension && x.SetIOErrorHandler && x.Free &&
         x.EventsQueued && x.ConnectionFd;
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

#endif

}  // namespace

bool ChooseVideoDrivers(const SdlLibrary& sdl, std::string& error) {
  if (!Env("SDL_VIDEODRIVER").empty()) return true;
  // Set but empty counts as not set; SDL would take it over our list.
  unsetenv("SDL_VIDEODRIVER");
  const std::string drivers = DisplayDrivers(sdl);
  if (drivers.empty()) {
    error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    return false;
  }
  sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return true;
}

std::string NoDisplay(const SdlLibrary& sdl) {
  const std::string x11 = Env("DISPLAY"), wayland = Env("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "no display: DISPLAY and WAYLAND_DISPLAY are not set";
  std::string what;
  if (!x11.empty()) what = "no X server answers on display " + x11;
  if (!wayland.empty()) {
    what += (what.empty() ? "" : ", ") + std::string("no Wayland compositor answers on ") + wayland;
  }
  return what + " (" + sdl.GetError() + ")";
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
