// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the canvas, as the host sees it: the canvas's picture, the
// browser's input and timers, and the texts shown when the program ends. The
// page's own state lives in its script (Module.page); this is a thin handle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/pc/output_stage.h"

namespace web {

// A keydown as the page reports it (KeyboardEvent code and key).
struct BrowserKeyEvent {
  std::string code;  // "KeyA", "Enter", "Pause", ...
  std::string key;   // "a", "Enter", "Cancel", ...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

class Page {
 public:
  // Rows y0..y1-1 of a width x height RGBA picture changed; the canvas shows
  // them at the next animation frame (the backing store follows the size).
  void Draw(const uint8_t* rgba, int width, int height, int y0, int y1);
  // The colour around the picture: the overscan border.
  void SetBorder(pc::Rgb8 colour);
  // Gives control back to the browser for up to `ms` milliseconds; returns
  // earlier when input arrives.
  void Wait(double ms);
  // The oldest input not yet taken.
  std::optional<BrowserKeyEvent> NextKey();
  void SetTitle(const std::string& title);
  // A line in the browser's console, for whoever looks there.
  void Note(const std::string& line);
  // One line instead of the picture: nothing runs, the exit code is 2.
  void ShowError(const std::string& line, int exit_code);
  // The program ended: the text of its screen beneath the canvas, the exit
  // code in document.documentElement.dataset.exitCode.
  void Finish(int exit_code, const std::string& text);
};

}  // namespace web
