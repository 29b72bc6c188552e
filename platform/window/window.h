// SPDX-License-Identifier: GPL-2.0-or-later
// The window host: shows the machine in an SDL2 window, as a 4:3 monitor
// would, feeds the keyboard and lets time pass on the machine's clock (the
// real one in a run). Its parts: window_setup.cpp (SDL, the window, its size),
// window_layout.cpp (the picture in the window), window_present.cpp (frames
// onto the display), window_events.cpp (events and keys), window_system.h
// (the display system: window_x11.cpp, window_windows.cpp).
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_core.h"
#include "platform/host/key_names.h"
#include "platform/host/options.h"
#include "platform/pc/machine.h"
#include "platform/pc/output_stage.h"
#include "platform/window/painter.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_system.h"

struct SDL_Window;
union SDL_Event;

namespace host {

struct SdlLibrary;
class Presenter;

// What the title says once the program has ended and the window is held.
inline constexpr std::string_view kEndedSuffix = " (beendet)";

struct WindowSettings {
  std::string program;       // the prefix of PrintScreen files and of messages
  std::string title;         // the window's title; empty: the program's name
  std::optional<int> scale;  // window size in multiples of 640x480 points
  bool fullscreen = false;
  RendererChoice renderer = RendererChoice::kAuto;
};

// PrintScreen's file: "tika-0001.png" (`program` "tika"), the first number
// whose file is not there, created exclusively: never one that is there, never
// through a symbolic link, also with other windows saving at once. Gives the
// open file and its `path`, or nothing and the reason in `error`.
FILE* CreateSnapshot(const std::string& program, std::string& path, std::string& error);

// The window as the host core's device: its events and keys, its frames,
// and the wait for the next event.
class WindowHost final : public HostDevice {
 public:
  // Opens the window, or gives nothing and the reason when there is no display.
  static std::unique_ptr<WindowHost> Open(const WindowSettings& settings, std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void PollKeys(pc::Machine& machine, std::vector<HostKey>& keys) override;
  bool FramePending(const pc::Machine& machine) const override;
  void Show(const pc::Machine& machine) override;
  void Wait(pc::Machine& machine, pc::Nanos wake) override;

  // After the program's end: keeps the window on its last screen, titled as
  // ended, until a key, a click, the close button or Ctrl-C in the terminal.
  void Hold(HostCore& core, pc::Machine& machine);

  // The window as it is: its title, its size in points and in pixels, and
  // whether it fills the screen.
  std::string Title() const;
  PictureRect Size() const;
  PictureRect SizeInPixels() const;
  bool Fullscreen() const;
  // "gpu" or "cpu": how frames reach the display.
  const char* RendererName() const;

 private:
  WindowHost(const WindowSettings& settings, std::unique_ptr<SdlLibrary> sdl);
  bool CreateWindow(std::string& error);
  void ChoosePresenter();
  void ToggleFullscreen();
  void SetFullscreen(bool on);

  // window_events.cpp
  void HandleEvent(pc::Machine& m, const SDL_Event& e);
  void HandleKey(pc::Machine& m, const SDL_Event& e);
  void WaitForEvents(pc::Machine& m, pc::Nanos wake);
  void PumpEvents(pc::Machine& m);

  void Present(const pc::Machine& m);
  void SnapshotShown(const pc::Machine& m);

  WindowSettings settings_;
  std::unique_ptr<SdlLibrary> sdl_;
  SDL_Window* window_ = nullptr;
  X11Facts x11_;
  X11EventProbe probe_;  // looked at before an SDL pump
  pc::Nanos last_pump_ = 0;
  std::unique_ptr<Presenter> presenter_;
  pc::OutputStage stage_;       // what the window has shown of the machine's picture
  bool force_present_ = true;   // exposed, resized or toggled
  std::vector<HostKey> typed_;  // keys of the events handled, for PollKeys
  // Full screen done by hand, where no window manager does it: the window
  // moved over the whole display, and where it was before.
  bool own_fullscreen_ = false;
  PictureRect before_fullscreen_;
  // While held after the program's end: set once the user has let it go.
  bool holding_ = false;
  bool released_ = false;
};

}  // namespace host
