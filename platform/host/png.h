// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots as PNG files.
#pragma once

#include <cstdio>
#include <string>

#include "platform/host/frame_image.h"
#include "platform/pc/machine.h"

namespace host {

// Writes an image as an 8-bit RGB file; on failure returns false with the reason in `error`.
bool WritePng(const Image& image, const std::string& path, std::string& error);
// The same into an open file, which it closes.
bool WritePng(const Image& image, FILE* file, std::string& error);

// The screen as shown now (RenderScreen), as a PNG file.
bool SaveScreenshot(const pc::Machine& m, const std::string& path, std::string& error);

}  // namespace host
