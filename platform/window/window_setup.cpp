// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's set-up: SDL loaded and started on a display that is
// there, the window made at its size, and the way frames reach the display.
#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

#include "platform/window/sdl_library.h"
#include "platform/window/window.h"
#include "platform/window/window_present.h"
#include "platform/window/window_system.h"

namespace host {
namespace {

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
  std::string note;
  if (!ChooseVideoDrivers(sdl, note, error)) return nullptr;
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    const std::string sdl_error = sdl.GetError();
    // What SDL held is given back before the connections are tried.
    sdl.Quit();
    error = NoDisplay(sdl_error, note);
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
