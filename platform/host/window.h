// The window host: shows the machine in an SDL2 window on the real clock, as
// a 4:3 monitor would, and feeds the keyboard.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/keys.h"
#include "platform/host/painter.h"
#include "platform/host/render.h"
#include "platform/host/signals.h"
#include "platform/pc/machine.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace host {

struct SdlLibrary;

struct WindowSettings {
  std::string program;       // window title and the prefix of PrintScreen files
  std::optional<int> scale;  // window size in multiples of 640x480
  bool fullscreen = false;
};

// The 4:3 picture (every mode is stretched to it) inside a drawable of w x h:
// as large as fits with a border of 8 pixels per 640 all round, centred.
PictureRect PictureArea(int w, int h);
// The window's size at `scale`: the picture at scale x 640x480 and its border.
PictureRect WindowSize(int scale);
// The largest scale up to 2 whose window fits the desktop's usable area; 1
// when not even that fits.
int DefaultScale(int desktop_w, int desktop_h);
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

  void Idle(pc::Machine& machine, pc::Nanos until, bool wake_on_key) override;
  // Takes the screenshots still pending of the final screen.
  void Finish(pc::Machine& machine);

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

  WindowSettings settings_;
  SignalWatch* signals_;
  std::unique_ptr<SdlLibrary> sdl_;
  SDL_Window* window_ = nullptr;
  // Used when the window's pixels are not 32-bit: painted, then blitted.
  SDL_Surface* shadow_ = nullptr;
  MonitorPainter painter_;
  Image image_;
  std::vector<Scripted> script_;  // sorted by time, stable
  std::optional<uint64_t> shown_generation_;
  uint32_t shown_cursor_ = 0;           // position and shape of the cursor last shown
  bool force_present_ = true;           // exposed, resized or toggled
  std::optional<pc::Nanos> frame_due_;  // the retrace at which the next frame goes out
};

}  // namespace host
