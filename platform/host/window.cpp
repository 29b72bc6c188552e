#include "platform/host/window.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/host/options.h"
#include "platform/host/png.h"
#include "platform/host/sdl_keys.h"
#include "platform/host/sdl_library.h"

namespace host {
namespace {

constexpr int kPictureW = 640;
constexpr int kPictureH = 480;
constexpr int kBorder = 8;  // per 640 pixels of picture width
// Room for the title bar and frame when choosing the default size.
constexpr int kDecoration = 32;
// Longest sleep without a look at events and signals.
constexpr pc::Nanos kMaxSleep = 50 * pc::kNanosPerMilli;

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The video drivers worth trying: those that show a window on a display that
// is there. SDL alone would fall back to its invisible "offscreen" driver.
std::string DisplayDrivers(const SdlLibrary& sdl) {
  const bool x11 = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  const bool wayland = std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY");
  std::string list;
  for (int i = 0; i < sdl.GetNumVideoDrivers(); ++i) {
    const std::string name = sdl.GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "x11" && !x11) continue;
    if (name == "wayland" && !wayland) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

}  // namespace

PictureRect PictureArea(int w, int h) {
  const int full_w = kPictureW + 2 * kBorder;
  const int full_h = kPictureH + 2 * kBorder;
  PictureRect r;
  if (int64_t(w) * full_h <= int64_t(h) * full_w) {
    r.w = int(int64_t(w) * kPictureW / full_w);
    r.h = r.w * 3 / 4;
  } else {
    r.h = int(int64_t(h) * kPictureH / full_h);
    r.w = r.h * 4 / 3;
  }
  const int whole = std::min(w / full_w, h / full_h);
  if (whole >= 1 && 8 * int64_t(whole) * kPictureW >= 7 * int64_t(r.w)) {
    r.w = whole * kPictureW;
    r.h = whole * kPictureH;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

PictureRect WindowSize(int scale) {
  return {0, 0, (kPictureW + 2 * kBorder) * scale, (kPictureH + 2 * kBorder) * scale};
}

PictureRect DefaultWindowSize(int usable_w, int usable_h, double pixels_per_point) {
  const double f = std::max(pixels_per_point, 1.0);
  const int room_w = std::max(usable_w, 1);
  const int room_h = std::max(usable_h - kDecoration, 1);
  const PictureRect unit = WindowSize(1);
  // The pixel scales: what fits, what is wanted at most (twice 640x480 points)
  // and the whole multiple below both.
  constexpr double kSlack = 1e-9;
  const double fits = std::min(room_w * f / unit.w, room_h * f / unit.h);
  const int whole = int(std::floor(std::min(fits, 2 * f) + kSlack));
  // Below 640x480 points a multiple is still taken when it is as close to
  // what fits as PictureArea wants it.
  if (whole >= 1 && (whole + kSlack >= f || 8 * whole + kSlack >= 7 * fits)) {
    // Rounded up to whole points: the drawable then holds the multiple.
    const int w = int(std::ceil(unit.w * whole / f - kSlack));
    const int h = int(std::ceil(unit.h * whole / f - kSlack));
    return {0, 0, std::min(w, room_w), std::min(h, room_h)};
  }
  // A small display: all of it, at the picture's shape.
  if (int64_t(room_w) * unit.h <= int64_t(room_h) * unit.w) {
    return {0, 0, room_w, int(int64_t(room_w) * unit.h / unit.w)};
  }
  return {0, 0, int(int64_t(room_h) * unit.w / unit.h), room_h};
}

std::string NextSnapshotName(const std::string& program) {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04d.png", n);
    const std::string path = program + name;
    if (!FileExists(path)) return path;
  }
}

WindowHost::WindowHost(const WindowSettings& settings, SignalWatch* signals,
                       std::unique_ptr<SdlLibrary> sdl)
    : settings_(settings), signals_(signals), sdl_(std::move(sdl)) {}

std::unique_ptr<WindowHost> WindowHost::Open(const WindowSettings& settings, SignalWatch* signals,
                                             std::string& error) {
  std::unique_ptr<SdlLibrary> loaded = SdlLibrary::Load(error);
  if (!loaded) return nullptr;
  const SdlLibrary& sdl = *loaded;
  // The host handles SIGINT and SIGTERM itself.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own pixels are painted; no renderer (and no OpenGL) is needed.
  sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Where SDL still shows those pixels through a texture (no framebuffer of
  // the display's own), and should it scale them: nearest neighbour.
  sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!chosen || !*chosen) {
    const std::string drivers = DisplayDrivers(sdl);
    if (drivers.empty()) {
      error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
      return nullptr;
    }
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    const bool any = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                     (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    error = any ? std::string("no display: ") + sdl.GetError()
                : "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    sdl.Quit();
    return nullptr;
  }
  // From here on the host owns SDL and quits it when it goes.
  std::unique_ptr<WindowHost> host(new WindowHost(settings, signals, std::move(loaded)));
  // Sized in points at first; on a HiDPI display the window's pixels tell how
  // many there are per point, and the default size is found again with that
  // before the window is shown.
  SDL_Rect usable;
  const bool know_usable = !settings.scale && sdl.GetDisplayUsableBounds(0, &usable) == 0;
  PictureRect size = WindowSize(settings.scale.value_or(1));
  if (know_usable) size = DefaultWindowSize(usable.w, usable.h, 1.0);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const std::string& title = settings.title.empty() ? settings.program : settings.title;
  host->window_ = sdl.CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.w, size.h, flags);
  if (!host->window_) {
    error = sdl.GetError();
    return nullptr;
  }
  if (know_usable) {
    const PictureRect points = host->Size();
    const PictureRect pixels = host->SizeInPixels();
    if (points.w > 0 && pixels.w != points.w) {
      const PictureRect hidpi =
          DefaultWindowSize(usable.w, usable.h, double(pixels.w) / double(points.w));
      if (!(hidpi == size)) {
        sdl.SetWindowSize(host->window_, hidpi.w, hidpi.h);
        sdl.SetWindowPosition(host->window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
    }
  }
  sdl.ShowWindow(host->window_);
  // The text of key presses gives the layout's characters (sdl_keys.h).
  sdl.StartTextInput();
  return host;
}

WindowHost::~WindowHost() {
  if (shadow_) sdl_->FreeSurface(shadow_);
  if (window_) sdl_->DestroyWindow(window_);
  sdl_->Quit();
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

void WindowHost::FollowWallClock(pc::Machine& m) {
  if (!settings_.follow_wall_clock) return;
  // Outside the DOS years the DOS clock runs on from where it is.
  pc::DosClockStart start = m.dos_clock();
  if (RebaseDosClock(start, m.clock.Now(),
                     settings_.wall_clock ? settings_.wall_clock() : LocalWallTime())) {
    m.SetDosClock(start);
  }
}

void WindowHost::AddKey(pc::Nanos at, HostKey key) {
  const auto pos = std::upper_bound(script_.begin(), script_.end(), at,
                                    [](pc::Nanos t, const Scripted& s) { return t < s.at; });
  script_.insert(pos, Scripted{at, key, {}});
}

void WindowHost::AddScreenshot(pc::Nanos at, std::string path) {
  const auto pos = std::upper_bound(script_.begin(), script_.end(), at,
                                    [](pc::Nanos t, const Scripted& s) { return t < s.at; });
  script_.insert(pos, Scripted{at, std::nullopt, std::move(path)});
}

void WindowHost::Deliver(pc::Machine& m, HostKey key) {
  if (key.ctrl_break) {
    m.keyboard.CtrlBreak();
  } else {
    m.keyboard.Press(key.code);
  }
}

void WindowHost::Snapshot(const pc::Machine& m, const std::string& path) {
  std::string error;
  if (!SaveScreenshot(m, path, error)) {
    std::fprintf(stderr, "%s: cannot write screenshot %s: %s\n", settings_.program.c_str(),
                 Quoted(path).c_str(), error.c_str());
  }
}

void WindowHost::RunDueScripts(pc::Machine& m, pc::Nanos now) {
  while (!script_.empty() && script_.front().at <= now) {
    Scripted s = std::move(script_.front());
    script_.erase(script_.begin());
    if (s.key) {
      Deliver(m, *s.key);
    } else {
      Snapshot(m, s.path);
    }
  }
}

void WindowHost::Finish(pc::Machine& m) {
  for (const Scripted& s : script_) {
    if (!s.key) Snapshot(m, s.path);
  }
  script_.clear();
}

void WindowHost::HandleKey(pc::Machine& m, const SDL_Event& e) {
  const SDL_Keysym& k = e.key.keysym;
  if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
    if (e.key.repeat) return;
    const bool full = (sdl_->GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    sdl_->SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    force_present_ = true;
    return;
  }
  if (k.sym == SDLK_PRINTSCREEN || k.sym == SDLK_SYSREQ) {
    if (!e.key.repeat) Snapshot(m, NextSnapshotName(settings_.program));
    return;
  }
  if (const auto key = TakeSdlKey(e.key, *sdl_)) Deliver(m, *key);
}

void WindowHost::HandleEvent(pc::Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      pc::Exit(pc::kExitBreak);
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          pc::Exit(pc::kExitBreak);
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          force_present_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      HandleKey(m, e);
      break;
    default:
      break;
  }
}

bool WindowHost::NeedsFrame(const pc::Machine& m) const {
  return force_present_ || stage_.Pending(m);
}

void WindowHost::Present(const pc::Machine& m) {
  const bool full = force_present_;
  pc::FrameChanges changes;
  const pc::Frame& frame = stage_.Scan(m, &changes);
  if (changes.all) {
    FrameToImage(frame, image_);
  } else {
    for (const pc::LineSpan& span : changes.lines) FrameToImage(frame, image_, span.y, span.y + span.h);
  }
  force_present_ = false;

  SDL_Surface* window = sdl_->GetWindowSurface(window_);
  if (!window) return;
  SDL_Surface* target = window;
  if (window->format->BytesPerPixel != 4) {
    if (!shadow_ || shadow_->w != window->w || shadow_->h != window->h) {
      if (shadow_) sdl_->FreeSurface(shadow_);
      shadow_ =
          sdl_->CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_RGB888);
      if (!shadow_) return;
    }
    target = shadow_;
  }
  const SDL_PixelFormat& f = *target->format;
  const PixelFormat32 format{f.Rshift, f.Gshift, f.Bshift, f.Amask};
  const pc::Rgb8 edge = frame.BorderColour();
  const uint8_t border[3] = {edge.red, edge.green, edge.blue};
  if (SDL_MUSTLOCK(target) && sdl_->LockSurface(target) != 0) return;
  const Canvas canvas{static_cast<uint32_t*>(target->pixels), target->w, target->h,
                      target->pitch / 4};
  const std::vector<RowSpan> spans =
      painter_.Paint(image_, border, canvas, PictureArea(target->w, target->h), format, full);
  if (SDL_MUSTLOCK(target)) sdl_->UnlockSurface(target);
  if (spans.empty()) return;
  std::vector<SDL_Rect> rects;
  for (const RowSpan& span : spans) rects.push_back({0, span.y, target->w, span.h});
  if (target == shadow_) {
    for (SDL_Rect r : rects) sdl_->UpperBlit(shadow_, &r, window, &r);
  }
  sdl_->UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

void WindowHost::WaitForEvents(pc::Machine& m, pc::Nanos wake) {
  const pc::Nanos now = m.clock.Now();
  if (wake <= now) return;
  const pc::Nanos remaining = std::min(wake - now, kMaxSleep);
  if (remaining >= 2 * pc::kNanosPerMilli) {
    // Whole milliseconds, one short, so the rest is slept precisely below.
    const int ms = int(remaining / pc::kNanosPerMilli) - 1;
    SDL_Event e;
    if (sdl_->WaitEventTimeout(&e, ms) == 1) {
      HandleEvent(m, e);
    } else {
      // That much time has passed on a real clock; a virtual one is moved on.
      m.clock.SleepUntil(now + pc::Nanos(ms) * pc::kNanosPerMilli);
    }
  } else {
    m.clock.SleepUntil(now + remaining);
  }
}

void WindowHost::Idle(pc::Machine& m, pc::Nanos until, bool wake_on_key) {
  IdleUntil(m, until, wake_on_key);
  // The program reads the DOS time after the wait: it shows the wall clock
  // as it is now.
  FollowWallClock(m);
}

void WindowHost::IdleUntil(pc::Machine& m, pc::Nanos until, bool wake_on_key) {
  const uint64_t presses = m.keyboard.presses();
  for (;;) {
    SDL_Event e;
    while (sdl_->PollEvent(&e)) HandleEvent(m, e);
    if (signals_ && signals_->TakeInterrupt()) m.keyboard.CtrlBreak();
    const pc::Nanos now = m.clock.Now();
    RunDueScripts(m, now);
    if (wake_on_key && m.keyboard.presses() != presses) return;

    pc::Nanos wake = until;
    if (NeedsFrame(m)) {
      if (!frame_due_) frame_due_ = m.vga.NextRetraceEdge(now, true);
      if (now >= *frame_due_) {
        Present(m);
        frame_due_.reset();
      } else {
        wake = std::min(wake, *frame_due_);
      }
    }
    if (now >= until) return;
    if (!script_.empty()) wake = std::min(wake, script_.front().at);
    WaitForEvents(m, wake);
  }
}

}  // namespace host
