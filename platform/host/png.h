// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots as PNG files.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/host/frame_image.h"
#include "platform/pc/machine.h"

namespace host {

// An RGB image as the bytes of a PNG file; on failure returns false with the
// reason in `error`.
bool EncodePng(const Image& image, std::string& png, std::string& error);
// Writes an RGB image as an output file (output_file.h: whole or not at all);
// a pipe or device waits at most `patience`.
bool WritePng(const Image& image, const std::string& path, std::string& error,
              std::optional<pc::Nanos> patience = std::nullopt);
// The same into an open file, which it closes.
bool WritePng(const Image& image, FILE* file, std::string& error);

// The screen as shown now (RenderScreen), as a PNG file.
bool SaveScreenshot(const pc::Machine& m, const std::string& path, std::string& error,
                    std::optional<pc::Nanos> patience = std::nullopt);

}  // namespace host
