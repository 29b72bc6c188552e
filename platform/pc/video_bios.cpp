// Video BIOS, interrupt 10h.
#include <algorithm>
#include <optional>

#include "platform/pc/bios.h"

namespace pc {

namespace {

std::optional<DisplayMode> ModeInfo(uint8_t mode) {
  switch (mode) {
    case 0x00:
    case 0x01:
      return DisplayMode{mode, DisplayKind::kText, 40, 25, 16, kTextSegmentColour, 360, 400};
    case 0x02:
    case 0x03:
      return DisplayMode{mode, DisplayKind::kText, 80, 25, 16, kTextSegmentColour, 720, 400};
    case 0x07:
      return DisplayMode{mode, DisplayKind::kText, 80, 25, 16, kTextSegmentMono, 720, 400};
    case 0x12:
      return DisplayMode{mode, DisplayKind::kPlanar16, 80, 30, 16, kGraphicsSegment, 640, 480};
    case 0x13:
      return DisplayMode{mode, DisplayKind::kLinear256, 40, 25, 8, kGraphicsSegment, 320, 200};
    default:
      return std::nullopt;
  }
}

bool IsText(const Machine& m) {
  return m.vga.display().kind == DisplayKind::kText;
}

FarPtr CellAt(const Machine& m, int row, int col) {
  const DisplayMode& d = m.vga.display();
  return FarPtr{d.text_segment, uint16_t((row * d.columns + col) * 2)};
}

void SetBdaForMode(Machine& m, const DisplayMode& d) {
  Memory& mem = m.memory;
  mem.SetBda8(bda::kVideoMode, d.number);
  mem.SetBda16(bda::kColumns, d.columns);
  const uint16_t page = d.kind == DisplayKind::kText       ? uint16_t(d.columns * d.rows * 2)
                        : d.kind == DisplayKind::kPlanar16 ? 0xA000
                                                           : 0xFA00;
  mem.SetBda16(bda::kPageSize, page);
  for (int p = 0; p < 8; ++p) mem.SetBda16(uint16_t(bda::kCursorPos + 2 * p), 0);
  mem.SetBda16(bda::kCursorShape, d.char_height == 8 ? 0x0607 : 0x0D0E);
  mem.SetBda16(bda::kCrtcPort, d.number == 7 ? 0x3B4 : 0x3D4);
  mem.SetBda8(bda::kRows, uint8_t(d.rows - 1));
  mem.SetBda16(bda::kCharHeight, d.char_height);
}

void ClearVideoMemory(Machine& m, const DisplayMode& d) {
  switch (d.kind) {
    case DisplayKind::kText:
      for (uint16_t off = 0; off < 0x8000; off += 2)
        m.memory.Write16({d.text_segment, off}, 0x0720);
      break;
    case DisplayKind::kPlanar16:
      std::fill(m.vga.planar().begin(), m.vga.planar().end(), 0);
      break;
    case DisplayKind::kLinear256:
      for (uint32_t off = 0; off < 0x10000; ++off)
        m.memory.Write8({kGraphicsSegment, uint16_t(off)}, 0);
      break;
  }
}

void SetMode(Machine& m, uint8_t al) {
  const auto info = ModeInfo(al & 0x7F);
  if (!info) return;  // unsupported modes are ignored, as by a BIOS without them
  m.vga.set_display(*info);
  m.vga.StartTiming(info->number == 0x12 ? kTiming525 : kTiming449, m.clock.Now());
  SetBdaForMode(m, *info);
  if (!(al & 0x80)) ClearVideoMemory(m, *info);
  LoadDefaultPalette(m, info->number);
}

// Text mode with the 8x8 font: 50 rows on 400 scan lines.
void LoadFont8x8(Machine& m) {
  if (!IsText(m)) return;
  DisplayMode d = m.vga.display();
  d.rows = uint16_t(400 / 8);
  d.char_height = 8;
  m.vga.set_display(d);
  m.memory.SetBda8(bda::kRows, uint8_t(d.rows - 1));
  m.memory.SetBda16(bda::kCharHeight, 8);
  m.memory.SetBda16(bda::kPageSize, uint16_t(d.columns * d.rows * 2));
  m.memory.SetBda16(bda::kCursorShape, 0x0607);
}

// Graphics character cell: the glyph in colour `colour`, the rest of the cell
// in colour 0; bit 7 of the colour combines by exclusive or instead.
void DrawGlyph(Machine& m, int row, int col, uint8_t ch, uint8_t colour) {
  const DisplayMode& d = m.vga.display();
  const bool exclusive = colour & 0x80;
  if (d.kind == DisplayKind::kPlanar16) {
    const int h = 16;
    for (int y = 0; y < h; ++y) {
      const uint8_t bits =
          m.memory.Read8({kRomFont8x16.segment, uint16_t(kRomFont8x16.offset + ch * 16 + y)});
      for (int x = 0; x < 8; ++x) {
        const int px = col * 8 + x, py = row * h + y;
        if (px >= 640 || py >= 480) continue;
        const bool set = bits & (0x80 >> x);
        if (exclusive) {
          if (set) m.vga.SetPixel(px, py, m.vga.Pixel(px, py) ^ (colour & 0x0F));
        } else {
          m.vga.SetPixel(px, py, set ? colour & 0x0F : 0);
        }
      }
    }
    m.vga.Touch();
  } else if (d.kind == DisplayKind::kLinear256) {
    for (int y = 0; y < 8; ++y) {
      const uint8_t bits =
          m.memory.Read8({kRomFont8x8.segment, uint16_t(kRomFont8x8.offset + ch * 8 + y)});
      for (int x = 0; x < 8; ++x) {
        const FarPtr p{kGraphicsSegment, uint16_t((row * 8 + y) * 320 + col * 8 + x)};
        const bool set = bits & (0x80 >> x);
        if (exclusive) {
          if (set) m.memory.Write8(p, m.memory.Read8(p) ^ (colour & 0x7F));
        } else {
          m.memory.Write8(p, set ? colour : 0);
        }
      }
    }
    m.vga.Touch();
  }
}

void WriteCharacter(Machine& m, int row, int col, uint8_t ch, std::optional<uint8_t> attr,
                    uint8_t colour) {
  if (IsText(m)) {
    const FarPtr cell = CellAt(m, row, col);
    m.memory.Write8(cell, ch);
    if (attr) m.memory.Write8({cell.segment, uint16_t(cell.offset + 1)}, *attr);
    m.vga.Touch();
  } else {
    DrawGlyph(m, row, col, ch, colour);
  }
}

// Scrolls the window (r1, c1)-(r2, c2) up by n rows (0: clears it) with `fill`
// (text: attribute of the new blanks; graphics: colour).
void ScrollUp(Machine& m, int n, uint8_t fill, int r1, int c1, int r2, int c2) {
  const DisplayMode& d = m.vga.display();
  r2 = std::min<int>(r2, d.rows - 1);
  c2 = std::min<int>(c2, d.columns - 1);
  if (r1 > r2 || c1 > c2) return;
  const int height = r2 - r1 + 1;
  if (n <= 0 || n > height) n = height;
  const int cell_h = d.kind == DisplayKind::kText ? 1 : d.char_height;
  const int cell_w = d.kind == DisplayKind::kText ? 1 : 8;
  auto move = [&](int to_row, int from_row, int col) {
    if (d.kind == DisplayKind::kText) {
      m.memory.Write16(CellAt(m, to_row, col), m.memory.Read16(CellAt(m, from_row, col)));
    } else {
      for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) {
          const int px = col * cell_w + x;
          if (d.kind == DisplayKind::kPlanar16) {
            m.vga.SetPixel(px, to_row * cell_h + y, m.vga.Pixel(px, from_row * cell_h + y));
          } else {
            const uint8_t v =
                m.memory.Read8({kGraphicsSegment, uint16_t((from_row * cell_h + y) * 320 + px)});
            m.memory.Write8({kGraphicsSegment, uint16_t((to_row * cell_h + y) * 320 + px)}, v);
          }
        }
    }
  };
  auto blank = [&](int row, int col) {
    if (d.kind == DisplayKind::kText) {
      m.memory.Write16(CellAt(m, row, col), uint16_t(fill << 8 | 0x20));
    } else {
      for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) {
          const int px = col * cell_w + x;
          if (d.kind == DisplayKind::kPlanar16)
            m.vga.SetPixel(px, row * cell_h + y, fill);
          else
            m.memory.Write8({kGraphicsSegment, uint16_t((row * cell_h + y) * 320 + px)}, fill);
        }
    }
  };
  for (int row = r1; row <= r2; ++row)
    for (int col = c1; col <= c2; ++col) {
      if (row + n <= r2)
        move(row, row + n, col);
      else
        blank(row, col);
    }
  m.vga.Touch();
}

int CursorRow(const Machine& m) {
  return m.memory.Bda8(bda::kCursorPos + 1);
}
int CursorCol(const Machine& m) {
  return m.memory.Bda8(bda::kCursorPos);
}
void SetCursor(Machine& m, int row, int col) {
  m.memory.SetBda8(bda::kCursorPos, uint8_t(col));
  m.memory.SetBda8(bda::kCursorPos + 1, uint8_t(row));
  m.vga.Touch();
}

void Teletype(Machine& m, uint8_t ch, uint8_t colour) {
  const DisplayMode& d = m.vga.display();
  int row = CursorRow(m), col = CursorCol(m);
  switch (ch) {
    case 0x07:
      return;  // bell: no picture
    case 0x08:
      if (col > 0) --col;
      break;
    case 0x0D:
      col = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      WriteCharacter(m, row, col, ch, std::nullopt, colour);
      if (++col >= d.columns) {
        col = 0;
        ++row;
      }
  }
  if (row >= d.rows) {
    // Text: the new row takes the attribute found at the cursor; graphics: colour 0.
    uint8_t fill = 0;
    if (IsText(m))
      fill = m.memory.Read8({d.text_segment, uint16_t(CellAt(m, d.rows - 1, col).offset + 1)});
    ScrollUp(m, 1, fill, 0, 0, d.rows - 1, d.columns - 1);
    row = d.rows - 1;
  }
  SetCursor(m, row, col);
}

}  // namespace

void SetVideoMode(Machine& m, uint8_t mode) {
  Registers r;
  r.ax = mode;
  Int10(m, r);
}

void Int10(Machine& m, Registers& r) {
  switch (r.ah()) {
    case 0x00:
      SetMode(m, r.al());
      break;
    case 0x01:
      m.memory.SetBda16(bda::kCursorShape, r.cx);
      break;
    case 0x02:
      if (r.bh() == 0) SetCursor(m, r.dh(), r.dl());
      break;
    case 0x03:
      r.set_dh(uint8_t(CursorRow(m)));
      r.set_dl(uint8_t(CursorCol(m)));
      r.cx = m.memory.Bda16(bda::kCursorShape);
      break;
    case 0x06:
      ScrollUp(m, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x09:
    case 0x0A: {
      const DisplayMode& d = m.vga.display();
      int row = CursorRow(m), col = CursorCol(m);
      for (int i = 0; i < r.cx && row < d.rows; ++i) {
        WriteCharacter(m, row, col, r.al(),
                       r.ah() == 0x09 ? std::optional<uint8_t>(r.bl()) : std::nullopt, r.bl());
        if (++col >= d.columns) {
          col = 0;
          ++row;
        }
      }
      break;
    }
    case 0x0E:
      Teletype(m, r.al(), r.bl());
      break;
    case 0x0F:
      r.set_al(m.memory.Bda8(bda::kVideoMode));
      r.set_ah(uint8_t(m.memory.Bda16(bda::kColumns)));
      r.set_bh(0);
      break;
    case 0x10:
      switch (r.al()) {
        case 0x00:
          m.vga.palette()[r.bl() & 0x0F] = r.bh() & 0x3F;
          m.vga.Touch();
          break;
        case 0x01:
          m.vga.set_overscan(r.bh());
          m.vga.Touch();
          break;
        case 0x02:
          for (int i = 0; i < 16; ++i)
            m.vga.palette()[i] = m.memory.Read8({r.es, uint16_t(r.dx + i)}) & 0x3F;
          m.vga.set_overscan(m.memory.Read8({r.es, uint16_t(r.dx + 16)}));
          m.vga.Touch();
          break;
        case 0x09:
          for (int i = 0; i < 16; ++i)
            m.memory.Write8({r.es, uint16_t(r.dx + i)}, m.vga.palette()[i]);
          m.memory.Write8({r.es, uint16_t(r.dx + 16)}, m.vga.overscan());
          break;
        case 0x10:
          m.vga.dac()[r.bl()] =
              Rgb6{uint8_t(r.dh() & 0x3F), uint8_t(r.ch() & 0x3F), uint8_t(r.cl() & 0x3F)};
          m.vga.Touch();
          break;
        case 0x12:
          for (int i = 0; i < r.cx; ++i) {
            const uint16_t o = uint16_t(r.dx + 3 * i);
            m.vga.dac()[(r.bx + i) & 0xFF] =
                Rgb6{uint8_t(m.memory.Read8({r.es, o}) & 0x3F),
                     uint8_t(m.memory.Read8({r.es, uint16_t(o + 1)}) & 0x3F),
                     uint8_t(m.memory.Read8({r.es, uint16_t(o + 2)}) & 0x3F)};
          }
          m.vga.Touch();
          break;
        case 0x15: {
          const Rgb6 e = m.vga.dac()[r.bl()];
          r.set_dh(e.red);
          r.set_ch(e.green);
          r.set_cl(e.blue);
          break;
        }
        default:
          break;
      }
      break;
    case 0x11:
      if (r.al() == 0x12 || r.al() == 0x02) {
        LoadFont8x8(m);
      } else if (r.al() == 0x30) {
        FarPtr table = kRomFont8x8;
        if (r.bh() == 0x04) table.offset = uint16_t(table.offset + 1024);
        if (r.bh() == 0x06 || r.bh() == 0x02) table = kRomFont8x16;
        r.es = table.segment;
        r.bp = table.offset;
        r.cx = m.memory.Bda16(bda::kCharHeight);
        r.set_dl(m.memory.Bda8(bda::kRows));
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
