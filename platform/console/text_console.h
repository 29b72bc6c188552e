// SPDX-License-Identifier: GPL-2.0-or-later
// The text console: text screen through the video BIOS and text memory,
// keyboard through the keyboard BIOS, waits, and Ctrl-Break handling.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/pc/machine.h"
#include "platform/pc/video_modes.h"

namespace con {

// Modes offered by SetTextMode (the low byte; kFont8x8 adds the 8x8 font).
inline constexpr uint16_t kBw40 = 0;
inline constexpr uint16_t kCo40 = 1;
inline constexpr uint16_t kBw80 = 2;
inline constexpr uint16_t kCo80 = 3;
inline constexpr uint16_t kMono = 7;
inline constexpr uint16_t kFont8x8 = pc::kFont8x8Flag;

// True for the BIOS text modes the console works in: 0-3 and 7.
constexpr bool IsTextMode(uint8_t mode) {
  return pc::IsTextMode(mode);
}

class TextConsole {
 public:
  // Start-up: records the BIOS mode (+256 with more than 25 rows) as
  // StartupTextMode, switching to mode 3 first from a mode other than 0-3 and 7;
  // takes the attribute under the cursor (blink cleared) as the normal
  // attribute; DirectVideo on; installs its Ctrl-Break hook (the destructor
  // puts back the one it replaced).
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
  // A Ctrl-Break has arrived and not yet been handled.
  bool BreakPending() const { return break_pending_; }

 private:
  // The screen as the BIOS data area describes it.
  struct Screen {
    uint16_t columns;
    uint16_t rows;
    uint16_t segment;  // text memory: B000h in mode 7, B800h otherwise
  };
  Screen CurrentScreen() const;
  // Writes without looking at the break flag.
  void Output(std::string_view text);
  void ScrollUp(const Screen& s);
  // After a Ctrl-Break: empties the key buffer, writes "^C" and a line end,
  // and ends the program with exit code 255.
  void CheckBreak();

  pc::Machine& m_;
  uint16_t startup_mode_ = 3;
  uint8_t normal_attr_ = 0x07;
  uint8_t attr_ = 0x07;
  bool direct_video_ = true;
  bool break_pending_ = false;
  uint8_t owed_scan_code_ = 0;
  bool scan_code_owed_ = false;
  std::function<void()> previous_break_hook_;  // put back when the console goes
};

}  // namespace con
