// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/frame_image.h"
#include "platform/host/os.h"
#include "platform/host/output_file.h"
#include "platform/host/png.h"
#include "platform/window/sdl_library.h"
#include "platform/window/window_present.h"

namespace host {
namespace {

// Connects the host core's calls to the window's events and presenter, and saves screenshots under
// the first free number. Keys gather in typed_ until PollKeys hands them over. Frames go from the
// stage's scan to the presenter, and force_present_ asks once for a complete paint. Hold comes
// after the program's end: it clears out old input, then has the core run until an event sets
// released_.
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
    // Only a taken name is worth another number; any other failure would repeat, so it ends the
    // search with its reason.
    if (f || !taken) return f;
  }
  error = "every number up to 9999 is taken";
  return nullptr;
}

// PrintScreen: the frame the window shows.
void WindowHost::SnapshotShown(const pc::Machine& m) {
  Image image;
  // With no scanned frame to copy, the picture is rendered from the machine.
  if (stage_.frame().width > 0) {
    FrameToImage(stage_.frame(), image);
  } else {
    RenderScreen(m, image);
  }
  std::string path, error;
  FILE* f = CreateSnapshot(settings_.program, path, error);
  if (f && WritePng(image, f, error)) return;
  if (f) RemoveFile(path);
  std::fprintf(stderr, "%s: %s\n", settings_.program.c_str(),
               CannotWrite("screenshot", path, error).c_str());
}

void WindowHost::PollKeys(pc::Machine& m, std::vector<HostKey>& keys) {
  PumpEvents(m);
  keys.insert(keys.end(), typed_.begin(), typed_.end());
  typed_.clear();
}

bool WindowHost::FramePending(const pc::Machine& m) const {
  return force_present_ || stage_.Pending(m);
}

void WindowHost::Show(const pc::Machine& m) {
  Present(m);
}

void WindowHost::Wait(pc::Machine& m, pc::Nanos wake) {
  WaitForEvents(m, wake);
}

void WindowHost::Present(const pc::Machine& m) {
  pc::FrameChanges changes;
  // The changes are relative to the previous scan, so each scan has to reach the presenter.
  const pc::Frame& frame = stage_.Scan(m, &changes);
  presenter_->Present(frame, changes, force_present_);
  force_present_ = false;
}

void WindowHost::Hold(HostCore& core, pc::Machine& m) {
  // Set before the queue is drained: HandleEvent then takes a close as a release instead of
  // exiting.
  holding_ = true;
  const std::string title = Title() + std::string(kEndedSuffix);
  sdl_->SetWindowTitle(window_, title.c_str());
  // Keys typed before the end do not let it go.
  typed_.clear();
  SDL_Event e;
  // Old presses and clicks are dropped, while exposes and resizes still take effect.
  while (sdl_->PollEvent(&e)) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_MOUSEBUTTONDOWN) HandleEvent(m, e);
  }
  released_ = false;
  core.Hold(m, [this] { return released_; });
  holding_ = false;
}

}  // namespace host
