// SPDX-License-Identifier: GPL-2.0-or-later
// A terminal model for the tests: libvterm, in-process, fed what an encoder
// wrote, read back cell by cell.
#pragma once

#include <vterm.h>

#include <string>

#include "platform/pc/output_stage.h"

namespace terminal_test {

struct VtCell {
  char32_t glyph = 0;
  pc::Rgb8 fg, bg;                   // as RGB (the palette's for indexed ones)
  int fg_index = -1, bg_index = -1;  // the palette index when one was given
  bool blink = false;
};

class VtScreen {
 public:
  VtScreen(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~VtScreen() { vterm_free(vt_); }
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VtCell At(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    VtCell out;
    out.glyph = c.chars[0] == 0 ? U' ' : char32_t(c.chars[0]);
    out.blink = c.attrs.blink;
    if (VTERM_COLOR_IS_INDEXED(&c.fg)) out.fg_index = c.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&c.bg)) out.bg_index = c.bg.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen_, &c.fg);
    vterm_screen_convert_color_to_rgb(screen_, &c.bg);
    out.fg = {c.fg.rgb.red, c.fg.rgb.green, c.fg.rgb.blue};
    out.bg = {c.bg.rgb.red, c.bg.rgb.green, c.bg.rgb.blue};
    return out;
  }

  // The palette's colour `index` as RGB.
  pc::Rgb8 Palette(int index) const {
    VTermColor c;
    vterm_color_indexed(&c, uint8_t(index));
    vterm_screen_convert_color_to_rgb(screen_, &c);
    return {c.rgb.red, c.rgb.green, c.rgb.blue};
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

}  // namespace terminal_test
