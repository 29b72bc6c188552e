// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/frame_image.h"
#include "platform/host/headless.h"
#include "platform/host/options.h"
#include "platform/host/os.h"
#include "platform/host/png.h"
#include "platform/window/sdl_library.h"
#include "platform/window/window_present.h"

namespace host {
namespace {

std::string SnapshotName(const std::string& program, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "-%04d.png", n);
  return program + name;
}

}  // namespace

FILE* CreateSnapshot(const std::string& program, std::string& path, std::string& error) {
  for (int n = 1; n <= 9999; ++n) {
    path = SnapshotName(program, n);
    bool taken = false;
    FILE* f = CreateNewFile(path, taken, error);
    if (f || !taken) return f;
  }
  error = "every number up to 9999 is taken";
  return nullptr;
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
  script_.Add(at, [this, key](pc::Machine& m) { Deliver(m, key); });
}

void WindowHost::AddScreenshot(pc::Nanos at, std::string path) {
  script_.Add(at, [this, path](pc::Machine& m) { Snapshot(m, path); });
}

void WindowHost::Deliver(pc::Machine& m, HostKey key) {
  if (key.ctrl_break) {
    m.keyboard.CtrlBreak();
  } else {
    m.keyboard.Press(key.code);
  }
}

// --screenshot: the screen at that moment, as a headless run takes it.
void WindowHost::Snapshot(const pc::Machine& m, const std::string& path) {
  std::string error;
  if (!SaveScreenshot(m, path, error)) {
    std::fprintf(stderr, "%s: cannot write screenshot %s: %s\n", settings_.program.c_str(),
                 Quoted(path).c_str(), error.c_str());
  }
}

// PrintScreen: the frame the window shows.
void WindowHost::SnapshotShown(const pc::Machine& m) {
  Image image;
  if (stage_.frame().width > 0) {
    FrameToImage(stage_.frame(), image);
  } else {
    RenderScreen(m, image);
  }
  std::string path, error;
  FILE* f = CreateSnapshot(settings_.program, path, error);
  if (f && WritePng(image, f, error)) return;
  if (f) RemoveFile(path);
  std::fprintf(stderr, "%s: cannot write screenshot %s: %s\n", settings_.program.c_str(),
               Quoted(path).c_str(), error.c_str());
}

void WindowHost::Finish(pc::Machine& m) {
  script_.RunRest(m);
}

bool WindowHost::NeedsFrame(const pc::Machine& m) const {
  return force_present_ || stage_.Pending(m);
}

void WindowHost::Present(const pc::Machine& m) {
  pc::FrameChanges changes;
  const pc::Frame& frame = stage_.Scan(m, &changes);
  presenter_->Present(frame, changes, force_present_);
  force_present_ = false;
}

// A frame goes out at the retrace after something changed, as a monitor
// shows it; until then `wake` is brought forward to that retrace.
void WindowHost::PresentWhenDue(const pc::Machine& m, pc::Nanos now, pc::Nanos& wake) {
  if (pacer_.Due(m.vga, NeedsFrame(m), now, wake)) Present(m);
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
    PumpEvents(m);
    if (signals_ && signals_->TakeInterrupt()) m.keyboard.CtrlBreak();
    const pc::Nanos now = m.clock.Now();
    while (const auto action = script_.TakeDue(now)) (*action)(m);
    if (settings_.time_limit && now >= *settings_.time_limit) pc::Exit(kExitTimeLimit);
    if (wake_on_key && m.keyboard.presses() != presses) return;

    pc::Nanos wake = until;
    PresentWhenDue(m, now, wake);
    if (now >= until) return;
    if (!script_.empty()) wake = std::min(wake, script_.next());
    if (settings_.time_limit) wake = std::min(wake, *settings_.time_limit);
    WaitForEvents(m, wake);
  }
}

void WindowHost::Hold(pc::Machine& m) {
  holding_ = true;
  released_ = false;
  const std::string title = Title() + std::string(kEndedSuffix);
  sdl_->SetWindowTitle(window_, title.c_str());
  // Keys typed before the end do not let it go.
  SDL_Event e;
  while (sdl_->PollEvent(&e)) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_MOUSEBUTTONDOWN) HandleEvent(m, e);
  }
  released_ = false;
  while (!released_) {
    if (signals_ && signals_->TakeInterrupt()) break;
    const pc::Nanos now = m.clock.Now();
    // The last screen stays as the adapter shows it (a blinking cursor blinks).
    pc::Nanos wake = now + 500 * pc::kNanosPerMilli;
    PresentWhenDue(m, now, wake);
    WaitForEvents(m, wake);
    PumpEvents(m);
  }
  holding_ = false;
}

}  // namespace host
