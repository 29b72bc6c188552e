// The text console: text screen through the video BIOS and text memory,
// keyboard through the keyboard BIOS, waits, and Ctrl-Break handling.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/machine.h"

namespace con {

class TextConsole {
 public:
  // Start-up: records the BIOS mode (+256 with more than 25 rows) as
  // StartupTextMode, switching to mode 3 first from a mode other than 0-3 and 7;
  // takes the attribute under the cursor (blink cleared) as the normal
  // attribute; DirectVideo on; arms the Ctrl-Break hook.
  explicit TextConsole(pc::Machine& machine);
  ~TextConsole();
  TextConsole(const TextConsole&) = delete;
  TextConsole& operator=(const TextConsole&) = delete;

  uint16_t StartupTextMode() const { return startup_mode_; }
  bool DirectVideo() const { return direct_video_; }
  void SetDirectVideo(bool on) { direct_video_ = on; }

  void SetTextMode(uint16_t mode);
  void SetTextColor(uint8_t colour);
  void SetTextBackground(uint8_t colour);
  void RestoreNormalAttribute();
  void ClearScreen();
  void WriteText(std::string_view text);
  void WriteLine();
  bool KeyWaiting();
  uint8_t ReadKeyCode();
  void WaitMilliseconds(uint16_t ms);

  uint8_t TextAttr() const { return attr_; }
  uint8_t NormalAttr() const { return normal_attr_; }

 private:
  pc::Machine& m_;
  uint16_t startup_mode_ = 3;
  uint8_t normal_attr_ = 0x07;
  uint8_t attr_ = 0x07;
  bool direct_video_ = true;
  bool break_pending_ = false;
  uint8_t owed_scan_code_ = 0;
  bool scan_code_owed_ = false;
};

}  // namespace con
