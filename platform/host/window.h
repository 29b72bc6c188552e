// The window host: shows the machine in an SDL2 window, as a 4:3 monitor
// would, feeds the keyboard and lets time pass on the machine's clock (the
// real one in a run).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/keys.h"
#include "platform/host/painter.h"
#include "platform/host/render.h"
#include "platform/host/signals.h"
#include "platform/host/wall_clock.h"
#include "platform/pc/machine.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace host {

struct SdlLibrary;

struct WindowSettings {
  std::string program;       // the prefix of PrintScreen files
  std::string title;         // the window's title; empty: the program's name
  std::optional<int> scale;  // window size in multiples of 640x480 points
  bool fullscreen = false;
  // Keep the DOS date and time on the wall clock, also when that is set while
  // the program runs (no --date or --time given). Otherwise they run on from
  // their power-on values with the machine's clock.
  bool follow_wall_clock = false;
  WallClock wall_clock;  // empty: the host's local time
};

// The 4:3 picture (every mode is stretched to it) inside a drawable of w x h
// pixels, centred, with a border of at least 8 pixels per 640 all round: a
// whole multiple of 640x480 when one fits and falls short of the largest size
// that fits by no more than an eighth (every pixel of mode 12h the same size),
// else that largest size.
PictureRect PictureArea(int w, int h);
// The window's size in points at `scale`: the picture at scale x 640x480 and
// its border.
PictureRect WindowSize(int scale);
// The window's size in points when none is asked for, on a display whose
// usable area is usable_w x usable_h points, each point `pixels_per_point`
// pixels wide (more than 1 on a HiDPI display): the picture the largest whole
// multiple of 640x480 pixels that fits and is at most twice 640x480 points,
// when that is at least 640x480 points or falls short of the largest size that
// fits by no more than an eighth; otherwise that largest size.
PictureRect DefaultWindowSize(int usable_w, int usable_h, double pixels_per_point);
// "tika-0001.png", the first such name not yet taken in the current folder.
std::string NextSnapshotName(const std::string& program);

class WindowHost final : public pc::Host {
 public:
  // Opens the window, or gives nothing and the reason when there is no display.
  static std::unique_ptr<WindowHost> Open(const WindowSettings& settings, SignalWatch* signals,
                                          std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Scripted input and screenshots at times of the machine's clock.
  void AddKey(pc::Nanos at, HostKey key);
  void AddScreenshot(pc::Nanos at, std::string path);

  // When following the wall clock: re-bases the machine's DOS date and time
  // on it. Idle does so before it returns; call it once before the run.
  void FollowWallClock(pc::Machine& machine);

  void Idle(pc::Machine& machine, pc::Nanos until, bool wake_on_key) override;
  // Takes the screenshots still pending of the final screen.
  void Finish(pc::Machine& machine);

  // The window as it is: its title and its size in points and in pixels.
  std::string Title() const;
  PictureRect Size() const;
  PictureRect SizeInPixels() const;

 private:
  struct Scripted {
    pc::Nanos at;
    std::optional<HostKey> key;  // a key, or else a screenshot
    std::string path;
  };

  WindowHost(const WindowSettings& settings, SignalWatch* signals, std::unique_ptr<SdlLibrary> sdl);
  void HandleEvent(pc::Machine& m, const SDL_Event& e);
  void HandleKey(pc::Machine& m, const SDL_Event& e);
  void Deliver(pc::Machine& m, HostKey key);
  void RunDueScripts(pc::Machine& m, pc::Nanos now);
  bool NeedsFrame(const pc::Machine& m) const;
  void Present(const pc::Machine& m);
  void Snapshot(const pc::Machine& m, const std::string& path);
  void WaitForEvents(pc::Machine& m, pc::Nanos wake);
  void IdleUntil(pc::Machine& m, pc::Nanos until, bool wake_on_key);

  WindowSettings settings_;
  SignalWatch* signals_;
  std::unique_ptr<SdlLibrary> sdl_;
  SDL_Window* window_ = nullptr;
  // Used when the window's pixels are not 32-bit: painted, then blitted.
  SDL_Surface* shadow_ = nullptr;
  MonitorPainter painter_;
  Image image_;
  std::vector<Scripted> script_;  // sorted by time, stable
  pc::OutputStage stage_;  // what the window has shown of the machine's picture
  bool force_present_ = true;           // exposed, resized or toggled
  std::optional<pc::Nanos> frame_due_;  // the retrace at which the next frame goes out
};

}  // namespace host
