/*
 * Turns the machine's video memory and colour registers into an RGB image, leaving the machine
 * unchanged. RenderScreen sizes and clears the image by display kind, then hands it to the planar,
 * linear or text renderer, which fill it at that size. Colours are worked out as a table before
 * the pixel loop: 16 entries by way of the palette registers, or all 256 of the DAC. The text
 * cursor is a separate step on an image that has already been rendered, and it must use the same
 * cell size as the text.
 */
#include "platform/host/render.h"

#include <algorithm>
#include <array>

#include "platform/host/screen.h"
#include "platform/pc/fonts.h"

namespace host {
namespace {

struct Rgb8 {
  uint8_t r, g, b;
};

Rgb8 DacColour(const pc::Machine& m, uint8_t index) {
  const pc::Rgb6 c = m.vga.dac()[index];
  return {pc::Expand6(c.red), pc::Expand6(c.green), pc::Expand6(c.blue)};
}

// The 16 colours of the attribute controller: palette register, then DAC.
// The palette registers are six bits wide; the colour select bits are 0.
std::array<Rgb8, 16> AttributeColours(const pc::Machine& m) {
  std::array<Rgb8, 16> colours;
  for (int i = 0; i < 16; ++i) colours[i] = DacColour(m, m.vga.palette()[i] & 0x3F);
  return colours;
}

void Put(Image& out, int x, int y, Rgb8 c) {
  uint8_t* p = out.At(x, y);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

void RenderPlanar(const pc::Machine& m, Image& out) {
  const auto colours = AttributeColours(m);
  const uint8_t* src = m.vga.planar().data();
  uint8_t* dst = out.rgb.data();
  for (size_t i = 0, n = size_t(out.width) * out.height; i < n; ++i, dst += 3) {
    // Each pixel has its own byte, with the colour in the low four bits; the mask keeps the index
    // inside the table.
    const Rgb8 c = colours[src[i] & 0x0F];
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
  }
}

void RenderLinear(const pc::Machine& m, Image& out) {
  std::array<Rgb8, 256> colours;
  for (int i = 0; i < 256; ++i) colours[i] = DacColour(m, uint8_t(i));
  const uint8_t* src = m.memory.Raw().data() + pc::FarPtr{pc::kGraphicsSegment, 0}.Linear();
  uint8_t* dst = out.rgb.data();
  for (size_t i = 0, n = size_t(out.width) * out.height; i < n; ++i, dst += 3) {
    const Rgb8 c = colours[src[i]];
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
  }
}

// Text cells: the glyph's 8 dots, a 9th dot that repeats the 8th for the line
// drawing codes C0h..DFh (background otherwise); blinking shown in its off
// phase is not modelled: attribute bit 7 is dropped from the background.
void RenderText(const pc::Machine& m, Image& out) {
  const auto colours = AttributeColours(m);
  const TextScreen s = ReadTextScreen(m);
  const int cell_h = m.vga.display().char_height == 8 ? 8 : 16;
  const uint8_t* font = cell_h == 8 ? pc::kFont8x8.data() : pc::kFont8x16.data();
  // The cell width follows from the image: 720 / 80 and 360 / 40 give 9 dots, 640 / 80 gives 8.
  // The test for columns avoids a division by zero.
  const int cell_w = s.columns > 0 ? std::clamp(out.width / s.columns, 8, 9) : 9;
  for (int row = 1; row <= s.rows; ++row) {
    const int y0 = (row - 1) * cell_h;
    for (int col = 1; col <= s.columns; ++col) {
      const int x0 = (col - 1) * cell_w;
      const uint8_t ch = s.Char(row, col);
      const uint8_t attr = s.Attr(row, col);
      const Rgb8 fg = colours[attr & 0x0F];
      // Attribute 1Eh is colour 14 on colour 1, and 9Eh looks the same.
      const Rgb8 bg = colours[(attr >> 4) & 0x07];
      const bool line_graphics = ch >= 0xC0 && ch <= 0xDF;
      const int w = std::min(cell_w, out.width - x0);
      if (w <= 0) continue;
      for (int dy = 0; dy < cell_h && y0 + dy < out.height; ++dy) {
        // Glyphs are stored one after another, one byte per line: code 41h in the 16-line font
        // starts at 65 * 16 = 1040.
        const uint8_t bits = font[ch * cell_h + dy];
        uint8_t* dst = out.At(x0, y0 + dy);
        for (int dx = 0; dx < w; ++dx, dst += 3) {
          const bool on = dx < 8 ? (bits & (0x80 >> dx)) != 0 : line_graphics && (bits & 0x01) != 0;
          const Rgb8 c = on ? fg : bg;
          dst[0] = c.r;
          dst[1] = c.g;
          dst[2] = c.b;
        }
      }
    }
  }
}

}  // namespace

void RenderScreen(const pc::Machine& m, Image& out) {
  const pc::DisplayMode& d = m.vga.display();
  switch (d.kind) {
    case pc::DisplayKind::kPlanar16:
      out.width = pc::Vga::kPlanarWidth;
      out.height = pc::Vga::kPlanarHeight;
      break;
    case pc::DisplayKind::kLinear256:
      out.width = 320;
      out.height = 200;
      break;
    case pc::DisplayKind::kText:
      out.width = d.width;
      out.height = d.height;
      break;
  }
  // The size must be final here, because the graphics renderers write width * height pixels
  // without further checks. Clearing leaves black where text cells do not reach.
  out.rgb.assign(size_t(out.width) * out.height * 3, 0);
  switch (d.kind) {
    case pc::DisplayKind::kPlanar16:
      RenderPlanar(m, out);
      break;
    case pc::DisplayKind::kLinear256:
      RenderLinear(m, out);
      break;
    case pc::DisplayKind::kText:
      RenderText(m, out);
      break;
  }
}

void BorderColour(const pc::Machine& m, uint8_t rgb[3]) {
  // The overscan value indexes the DAC directly, not through the palette registers.
  const Rgb8 c = DacColour(m, m.vga.overscan());
  rgb[0] = c.r;
  rgb[1] = c.g;
  rgb[2] = c.b;
}

void DrawTextCursor(const pc::Machine& m, Image& screen) {
  const TextScreen s = ReadTextScreen(m);
  if (!s.is_text || s.columns == 0) return;
  const uint16_t shape = m.memory.Bda16(pc::bda::kCursorShape);
  // The start line is the high byte of the shape word, so its bit 5 is 2000h.
  if (shape & 0x2000) return;
  const int cell_h = m.vga.display().char_height == 8 ? 8 : 16;
  const int cell_w = std::clamp(screen.width / s.columns, 8, 9);
  const Rgb8 fg = AttributeColours(m)[s.Attr(s.cursor_row, s.cursor_col) & 0x0F];
  const int x0 = (s.cursor_col - 1) * cell_w;
  const int y0 = (s.cursor_row - 1) * cell_h;
  // The underline of the BIOS default shape: the two lines above the last.
  for (int dy = cell_h - 3; dy <= cell_h - 2; ++dy) {
    for (int dx = 0; dx < cell_w; ++dx) {
      if (x0 + dx < screen.width && y0 + dy < screen.height) Put(screen, x0 + dx, y0 + dy, fg);
    }
  }
}

}  // namespace host
