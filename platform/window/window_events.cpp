// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's events: the window's own (close, expose, resize), the
// host's keys (Alt+Enter, PrintScreen) and the program's keys, and the wait
// for the next event or the next thing due.
#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>

#include "platform/window/sdl_keys.h"
#include "platform/window/sdl_library.h"
#include "platform/window/window.h"

namespace host {
namespace {

// Longest sleep without a look at events and signals.
constexpr pc::Nanos kMaxSleep = 50 * pc::kNanosPerMilli;
// Longest time without an SDL event pump while the connection has nothing to
// read: what a pump does then is SDL's own housekeeping (the screen saver
// kept off every 30 s, focus and input-method timers), and each pump costs
// about as much as painting a marquee step.
constexpr pc::Nanos kPumpEvery = 250 * pc::kNanosPerMilli;

}  // namespace

void WindowHost::HandleKey(pc::Machine& m, const SDL_Event& e) {
  const SDL_Keysym& k = e.key.keysym;
  if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
    if (!e.key.repeat) ToggleFullscreen();
    return;
  }
  if (k.sym == SDLK_PRINTSCREEN || k.sym == SDLK_SYSREQ) {
    if (!e.key.repeat) SnapshotShown(m);
    return;
  }
  const std::optional<HostKey> key = TakeSdlKey(e.key, *sdl_);
  if (!key) return;  // a bare modifier, a lock key
  if (holding_) {
    // A new press lets the held screen go; the repeats of a key held down
    // since before the program's end do not.
    if (!e.key.repeat) released_ = true;
    return;
  }
  typed_.push_back(*key);
}

void WindowHost::HandleEvent(pc::Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Closed while held: the program's exit code stands.
      if (holding_) {
        released_ = true;
        break;
      }
      pc::Exit(pc::kExitBreak);
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (holding_) {
            released_ = true;
            break;
          }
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
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      force_present_ = true;
      break;
    case SDL_KEYDOWN:
      HandleKey(m, e);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (holding_) released_ = true;
      break;
    default:
      break;
  }
}

void WindowHost::PumpEvents(pc::Machine& m) {
  // SDL's own queue (window events that it sent itself) is read in any case;
  // SDL pumps the X connection when that has something, and at least every
  // kPumpEvery for whatever else a pump does.
  const pc::Nanos now = m.clock.Now();
  if (!probe_.attached() || probe_.TakePending() || now - last_pump_ >= kPumpEvery) {
    sdl_->PumpEvents();
    last_pump_ = now;
  }
  SDL_Event e;
  while (sdl_->PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    HandleEvent(m, e);
  }
}

void WindowHost::WaitForEvents(pc::Machine& m, pc::Nanos wake) {
  const pc::Nanos now = m.clock.Now();
  if (wake <= now) return;
  const pc::Nanos remaining = std::min(wake - now, kMaxSleep);
  if (probe_.attached()) {
    // Something on the connection: the caller's next pump takes it. Else the
    // time has passed on a real clock (to the nanosecond: one wake-up a
    // wait), and a virtual one is moved on.
    if (probe_.Wait(int64_t(remaining))) return;
    m.clock.SleepUntil(now + remaining);
  } else if (remaining >= 2 * pc::kNanosPerMilli) {
    // SDL waits in whole milliseconds: one short, so the rest is slept
    // precisely below.
    const int ms = int(remaining / pc::kNanosPerMilli) - 1;
    SDL_Event e;
    if (sdl_->WaitEventTimeout(&e, ms) == 1) {
      HandleEvent(m, e);
      return;
    }
    m.clock.SleepUntil(now + pc::Nanos(ms) * pc::kNanosPerMilli);
  } else {
    m.clock.SleepUntil(now + remaining);
  }
}

}  // namespace host
