// SPDX-License-Identifier: GPL-2.0-or-later
// The picture by the kitty graphics protocol: the frame sent once at the
// mode's own size (RGB, zlib, base64, in chunks) and placed to fill a
// rectangle of cells, which the terminal scales it to; after that only the
// changed rectangles, as edits of that image's pixels (a=f on its first
// frame).
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/frame_image.h"
#include "platform/pc/output_stage.h"
#include "platform/terminal/damage.h"
#include "platform/terminal/layout.h"

namespace term {

// The longest piece of base64 in one command.
inline constexpr size_t kKittyChunk = 4096;

struct KittyPicture {
  uint32_t id = 1;  // the image's number, ours in the terminal
  CellRect place;   // where it is to be
  // As the terminal has it: its size (0: none sent) and where it is.
  int width = 0;
  int height = 0;
  CellRect placed;
  host::Image rgb;  // the frame as sent, converted to pixels
};

// Appends what the terminal needs for the frame: the whole image when it
// has none of this size at this place (deleting the old one), else an edit
// of each damaged rectangle; nothing when nothing changed.
void EncodeKitty(KittyPicture& picture, const pc::Frame& frame, const Damage& damage,
                 std::string& out);

// The command that deletes image `id` and frees its data.
std::string KittyDelete(uint32_t id);

}  // namespace term
