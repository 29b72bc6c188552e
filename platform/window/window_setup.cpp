// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's set-up: SDL loaded and started on a display that is
// there, the window made at its size, and the way frames reach the display.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/window/display_socket.h"
#include "platform/window/sdl_library.h"
#include "platform/window/wayland_seat.h"
#include "platform/window/window.h"
#include "platform/window/window_present.h"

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

// Why SDL could not start (`sdl_error` its own words): for each display
// named, what stood in the way of reaching it; `wayland_why`, when the
// Wayland display was left out. An X11 window takes two connections to the
// server.
std::string NoDisplay(const std::string& sdl_error, const std::string& wayland_why) {
  const std::string x11 = Env("DISPLAY"), wayland = Env("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "no display: DISPLAY and WAYLAND_DISPLAY are not set";
  std::string what;
  if (!x11.empty()) {
    what = DisplayFailure("X server", "display " + x11, X11SocketPath(x11), 2, true, sdl_error);
  }
  if (!wayland_why.empty()) {
    what += (what.empty() ? "" : ", ") + wayland_why;
  } else if (!wayland.empty()) {
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    what += (what.empty() ? "" : ", ") + DisplayFailure("Wayland compositor", wayland,
                                                        WaylandSocketPath(wayland, runtime_dir), 1,
                                                        false, sdl_error);
  }
  return what;
}

// Why the display cannot show the picture: one of 256 colours or fewer (8
// bits a pixel: pseudo-colour, grey scale) gets no window surface from SDL,
// and the window would show one flat colour. Empty when it can.
std::string TooFewColours(const SdlLibrary& sdl) {
  SDL_DisplayMode mode;
  if (sdl.GetDesktopDisplayMode(0, &mode) != 0) return "";
  const int bits = int(SDL_BITSPERPIXEL(mode.format));
  if (bits >= 15) return "";
  const std::string what = bits > 0 ? "has " + std::to_string(bits) + "-bit colour"
                                    : "has no true colour (pseudo-colour or grey scale)";
  return "the display " + what + "; the window needs 15 bits a pixel or more";
}

}  // namespace

WindowHost::WindowHost(const WindowSettings& settings, std::unique_ptr<SdlLibrary> sdl)
    : settings_(settings), sdl_(std::move(sdl)) {}

std::unique_ptr<WindowHost> WindowHost::Open(const WindowSettings& settings, std::string& error) {
  std::unique_ptr<SdlLibrary> loaded = SdlLibrary::Load(error);
  if (!loaded) return nullptr;
  const SdlLibrary& sdl = *loaded;
  // The host handles SIGINT and SIGTERM itself.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On the CPU path the window's own pixels are painted: no renderer (and no
  // OpenGL) behind the window surface.
  sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The user's list of drivers, else ours. Set but empty counts as not set;
  // SDL would take it over our list.
  const bool from_user = !Env("SDL_VIDEODRIVER").empty();
  if (!from_user) unsetenv("SDL_VIDEODRIVER");
  std::string drivers = from_user ? Env("SDL_VIDEODRIVER") : DisplayDrivers(sdl);
  if (drivers.empty()) {
    error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    return nullptr;
  }
  std::string wayland_why;
  LeaveOutUnusableWayland(drivers, wayland_why);
  if (drivers.empty()) {
    error = wayland_why;
    return nullptr;
  }
  if (from_user) {
    setenv("SDL_VIDEODRIVER", drivers.c_str(), 1);
  } else {
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    const std::string sdl_error = sdl.GetError();
    // What SDL held is given back before the connections are tried.
    sdl.Quit();
    error = NoDisplay(sdl_error, wayland_why);
    return nullptr;
  }
  error = TooFewColours(sdl);
  if (!error.empty()) {
    sdl.Quit();
    return nullptr;
  }
  // From here on the host owns SDL and quits it when it goes.
  std::unique_ptr<WindowHost> host(new WindowHost(settings, std::move(loaded)));
  if (!host->CreateWindow(error)) return nullptr;
  return host;
}

bool WindowHost::CreateWindow(std::string& error) {
  const SdlLibrary& sdl = *sdl_;
  // Sized in points at first; on a HiDPI display the window's pixels tell how
  // many there are per point, and the default size is found again with that
  // before the window is shown.
  SDL_Rect usable;
  const bool know_usable = sdl.GetDisplayUsableBounds(0, &usable) == 0;
  PictureRect size = WindowSize(1);
  bool default_size = !settings_.scale;
  if (settings_.scale && know_usable) {
    const std::optional<int> fits = ScaleThatFits(*settings_.scale, usable.w, usable.h);
    if (fits) size = WindowSize(*fits);
    default_size = !fits;
    if (fits != settings_.scale) {
      const PictureRect asked = WindowSize(*settings_.scale);
      std::fprintf(
          stderr, "%s: a window at --scale=%d (%dx%d) does not fit the desktop's %dx%d; %s\n",
          settings_.program.c_str(), *settings_.scale, asked.w, asked.h, usable.w, usable.h,
          fits ? ("showing it at scale " + std::to_string(*fits)).c_str()
               : "showing it as large as fits");
    }
  } else if (settings_.scale) {
    size = WindowSize(*settings_.scale);
  }
  if (default_size && know_usable) size = DefaultWindowSize(usable.w, usable.h, 1.0);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  const std::string& title = settings_.title.empty() ? settings_.program : settings_.title;
  window_ = sdl.CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, flags);
  if (!window_) {
    error = sdl.GetError();
    return false;
  }
  if (default_size && know_usable) {
    const PictureRect points = Size();
    const PictureRect pixels = SizeInPixels();
    if (points.w > 0 && pixels.w != points.w) {
      const PictureRect hidpi =
          DefaultWindowSize(usable.w, usable.h, double(pixels.w) / double(points.w));
      if (!(hidpi == size)) {
        sdl.SetWindowSize(window_, hidpi.w, hidpi.h);
        sdl.SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
    }
  }
  // Smaller than 640x480 points only where the desktop is smaller.
  if (know_usable) {
    if (const std::optional<PictureRect> least = MinimumWindowSize(usable.w, usable.h)) {
      sdl.SetWindowMinimumSize(window_, least->w, least->h);
    }
  }
  x11_ = X11FactsOf(sdl, window_);
  probe_.Attach(sdl, window_);
  ChoosePresenter();
  if (settings_.fullscreen) SetFullscreen(true);
  sdl.ShowWindow(window_);
  // The text of key presses gives the layout's characters (sdl_keys.h).
  sdl.StartTextInput();
  EndOnLostConnection(sdl, window_);
  return true;
}

void WindowHost::ChoosePresenter() {
  RendererChoice choice = settings_.renderer;
  if (choice == RendererChoice::kAuto) {
    // On X11 the GPU only where the server can give this process direct
    // rendering; elsewhere (Wayland, ...) SDL's renderer is the display's own.
    const bool gpu = !x11_.on_x11 || (x11_.direct_rendering && !x11_.remote);
    choice = gpu ? RendererChoice::kGpu : RendererChoice::kCpu;
  }
  if (choice == RendererChoice::kGpu) {
    std::string why;
    {
      X11ErrorTrap trap(*sdl_, window_);
      presenter_ = MakeTexturePresenter(*sdl_, window_, why);
      const std::string x_error = trap.Error();
      if (presenter_ && !x_error.empty()) {
        // A renderer whose OpenGL set-up the server refused in part.
        presenter_.reset();
        why = "the X server refused OpenGL: " + x_error;
      }
    }
    if (!presenter_ && settings_.renderer == RendererChoice::kGpu) {
      std::fprintf(stderr, "%s: no GPU renderer for the window (%s); drawing on the CPU\n",
                   settings_.program.c_str(), why.c_str());
    }
  }
  if (!presenter_) presenter_ = MakeSurfacePresenter(*sdl_, window_);
}

WindowHost::~WindowHost() {
  presenter_.reset();
  if (window_) sdl_->DestroyWindow(window_);
  sdl_->Quit();
}

const char* WindowHost::RendererName() const {
  return presenter_ ? presenter_->name() : "none";
}

std::string WindowHost::Title() const {
  return sdl_->GetWindowTitle(window_);
}

PictureRect WindowHost::Size() const {
  PictureRect r;
  sdl_->GetWindowSize(window_, &r.w, &r.h);
  return r;
}

PictureRect WindowHost::SizeInPixels() const {
  if (!sdl_->GetWindowSizeInPixels) return Size();
  PictureRect r;
  sdl_->GetWindowSizeInPixels(window_, &r.w, &r.h);
  return r;
}

bool WindowHost::Fullscreen() const {
  return own_fullscreen_ || (sdl_->GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowHost::ToggleFullscreen() {
  SetFullscreen(!Fullscreen());
}

void WindowHost::SetFullscreen(bool on) {
  force_present_ = true;
  if (x11_.window_manager || !x11_.on_x11) {
    sdl_->SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // No window manager to ask: the window itself is moved over the display
  // and back.
  if (on == own_fullscreen_) return;
  if (on) {
    int display = sdl_->GetWindowDisplayIndex(window_);
    SDL_Rect bounds;
    if (sdl_->GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
    sdl_->GetWindowPosition(window_, &before_fullscreen_.x, &before_fullscreen_.y);
    sdl_->GetWindowSize(window_, &before_fullscreen_.w, &before_fullscreen_.h);
    sdl_->SetWindowPosition(window_, bounds.x, bounds.y);
    sdl_->SetWindowSize(window_, bounds.w, bounds.h);
    sdl_->RaiseWindow(window_);
  } else {
    sdl_->SetWindowSize(window_, before_fullscreen_.w, before_fullscreen_.h);
    sdl_->SetWindowPosition(window_, before_fullscreen_.x, before_fullscreen_.y);
  }
  own_fullscreen_ = on;
}

}  // namespace host
