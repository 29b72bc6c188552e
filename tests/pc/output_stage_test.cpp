// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/output_stage.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/pc/default_palettes.h"
#include "platform/pc/fonts.h"
#include "platform/pc/interrupts.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// A frame as the monitor shows it, scanned by an output stage of its own.
struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> rgb;
};

void RenderScreen(const pc::Machine& m, Image& img) {
  pc::OutputStage stage;
  const pc::Frame& f = stage.Scan(m);
  img.width = f.width;
  img.height = f.height;
  img.rgb.clear();
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const pc::Rgb8 c = f.Colour(x, y);
      img.rgb.push_back({c.red, c.green, c.blue});
    }
}

Rgb PixelOf(const Image& img, int x, int y) {
  return img.rgb[size_t(y) * img.width + x];
}

Rgb Expanded(pc::Rgb6 c) {
  return {pc::Expand6(c.red), pc::Expand6(c.green), pc::Expand6(c.blue)};
}

struct Pc {
  pc::VirtualClock clock;
  pc::Machine machine;
  explicit Pc(uint16_t mode) : machine(clock, Config(mode)) {}
  static pc::MachineConfig Config(uint16_t mode) {
    pc::MachineConfig c;
    c.startup_mode = mode;
    return c;
  }
  // The BIOS cursor off (start line bit 5), for tests of the cells beneath it.
  void HideCursor() { machine.memory.SetBda16(pc::bda::kCursorShape, 0x2000); }
  void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
    const pc::DisplayMode& d = machine.vga.display();
    const uint16_t off = uint16_t(((row - 1) * d.columns + col - 1) * 2);
    machine.memory.Write8({d.text_segment, off}, ch);
    machine.memory.Write8({d.text_segment, uint16_t(off + 1)}, attr);
  }
};

TEST(Render, ScreenSizesPerMode) {
  struct Case {
    uint16_t mode;
    int width, height;
  };
  const Case cases[] = {{0, 360, 400}, {1, 360, 400},   {2, 720, 400},  {3, 720, 400},
                        {7, 720, 400}, {259, 720, 400}, {18, 640, 480}, {19, 320, 200}};
  for (const Case& c : cases) {
    Pc pc(c.mode);
    Image img;
    RenderScreen(pc.machine, img);
    EXPECT_EQ(img.width, c.width) << c.mode;
    EXPECT_EQ(img.height, c.height) << c.mode;
    EXPECT_EQ(img.rgb.size(), size_t(c.width) * c.height) << c.mode;
  }
}

TEST(Render, EmptyTextScreenIsBlack) {
  Pc pc(3);
  Image img;
  RenderScreen(pc.machine, img);
  // All black but the cursor, top left on lines 13 and 14, in grey.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const bool cursor = x < 9 && (y == 13 || y == 14);
      ASSERT_EQ(PixelOf(img, x, y), cursor ? (Rgb{170, 170, 170}) : (Rgb{0, 0, 0}))
          << x << "," << y;
    }
}

// Checks one text cell pixel by pixel: the glyph's dots in `fg`, the rest in
// `bg`, the ninth column by the line-drawing rule.
void ExpectCell(const Image& img, int row, int col, uint8_t ch, Rgb fg, Rgb bg, int cell_w,
                int cell_h) {
  const uint8_t* font = cell_h == 8 ? pc::kFont8x8.data() : pc::kFont8x16.data();
  for (int y = 0; y < cell_h; ++y) {
    const uint8_t bits = font[ch * cell_h + y];
    for (int x = 0; x < cell_w; ++x) {
      bool on = x < 8 ? (bits & (0x80 >> x)) != 0 : (ch >= 0xC0 && ch <= 0xDF && (bits & 1));
      ASSERT_EQ(PixelOf(img, (col - 1) * cell_w + x, (row - 1) * cell_h + y), on ? fg : bg)
          << "char " << int(ch) << " x " << x << " y " << y;
    }
  }
}

TEST(Render, TextCellsUsePaletteRegistersThenDac) {
  Pc pc(3);
  pc.HideCursor();
  pc::Machine& m = pc.machine;
  pc.PutCell(1, 1, 'B', 0x1E);    // yellow on blue
  pc.PutCell(2, 80, 'x', 0x4F);   // white on red, last column
  pc.PutCell(25, 1, 0xDB, 0x06);  // brown: palette register 6 is 14h
  Image img;
  RenderScreen(m, img);
  ExpectCell(img, 1, 1, 'B', {255, 255, 85}, {0, 0, 170}, 9, 16);
  ExpectCell(img, 2, 80, 'x', {255, 255, 255}, {170, 0, 0}, 9, 16);
  ExpectCell(img, 25, 1, 0xDB, {170, 85, 0}, {0, 0, 0}, 9, 16);

  // Reprogram: attribute colour 1 to palette register value 3Fh, DAC 3Fh to a
  // colour of our own.
  m.vga.SetPaletteRegister(1, 0x3F);
  m.vga.SetDacEntry(0x3F, {10, 20, 30});
  pc.PutCell(3, 3, 'A', 0x01);
  RenderScreen(m, img);
  ExpectCell(img, 3, 3, 'A', Expanded({10, 20, 30}), {0, 0, 0}, 9, 16);
  ExpectCell(img, 1, 1, 'B', {255, 255, 85}, Expanded({10, 20, 30}), 9, 16);
}

TEST(Render, NinthColumnRepeatsTheEighthOnlyForLineDrawing) {
  Pc pc(3);
  const uint8_t chars[] = {0xBF, 0xC0, 0xC4, 0xC5, 0xCD, 0xDA, 0xDB, 0xDF,
                           0xE0, 0xB0, 0xB1, 0xB2, 0xDC, 0xFE, 'A',  0x00};
  for (int i = 0; i < int(sizeof chars); ++i) pc.PutCell(5, i + 1, chars[i], 0x2E);
  Image img;
  RenderScreen(pc.machine, img);
  for (int i = 0; i < int(sizeof chars); ++i) {
    ExpectCell(img, 5, i + 1, chars[i], {255, 255, 85}, {0, 170, 0}, 9, 16);
  }
  // The rule matters: full block DBh has its ninth column lit, shade B2h not.
  EXPECT_EQ(PixelOf(img, 6 * 9 + 8, 4 * 16 + 5), (Rgb{255, 255, 85}));
  EXPECT_EQ(PixelOf(img, 11 * 9 + 8, 4 * 16 + 5), (Rgb{0, 170, 0}));
}

TEST(Render, BlinkBitLeavesTheBackgroundLow) {
  Pc pc(3);
  pc.HideCursor();
  pc.PutCell(1, 1, 'W', 0x9E);  // blinking yellow on blue
  pc.PutCell(1, 2, ' ', 0xF0);  // blinking black on white: background 7
  Image img;
  RenderScreen(pc.machine, img);
  ExpectCell(img, 1, 1, 'W', {255, 255, 85}, {0, 0, 170}, 9, 16);
  ExpectCell(img, 1, 2, ' ', {0, 0, 0}, {170, 170, 170}, 9, 16);
}

TEST(Render, FortyColumnsAndEightyByFifty) {
  {
    Pc pc(1);
    pc.HideCursor();
    pc.PutCell(25, 40, 0xC4, 0x1F);
    Image img;
    RenderScreen(pc.machine, img);
    ExpectCell(img, 25, 40, 0xC4, {255, 255, 255}, {0, 0, 170}, 9, 16);
  }
  {
    Pc pc(259);
    pc.HideCursor();
    ASSERT_EQ(pc.machine.vga.display().char_height, 8);
    pc.PutCell(50, 80, 0xC4, 0x1F);
    pc.PutCell(1, 1, 'g', 0x0A);
    Image img;
    RenderScreen(pc.machine, img);
    ExpectCell(img, 50, 80, 0xC4, {255, 255, 255}, {0, 0, 170}, 9, 8);
    ExpectCell(img, 1, 1, 'g', {85, 255, 85}, {0, 0, 0}, 9, 8);
  }
}

TEST(Render, MonochromeTextComesFromB000) {
  Pc pc(7);
  pc.HideCursor();
  ASSERT_EQ(pc.machine.vga.display().text_segment, pc::kTextSegmentMono);
  pc.PutCell(1, 1, 'M', 0x07);
  Image img;
  RenderScreen(pc.machine, img);
  const Rgb fg = Expanded(pc.machine.vga.dac()[pc.machine.vga.palette()[7] & 0x3F]);
  const Rgb bg = Expanded(pc.machine.vga.dac()[pc.machine.vga.palette()[0] & 0x3F]);
  ASSERT_NE(fg, bg);
  ExpectCell(img, 1, 1, 'M', fg, bg, 9, 16);
}

TEST(Render, Mode12hPixelsGoThroughPaletteAndDac) {
  Pc pc(18);
  pc::Vga& vga = pc.machine.vga;
  vga.SetPixel(0, 0, 6);
  vga.SetPixel(639, 479, 15);
  vga.SetPixel(100, 200, 9);
  vga.SetPaletteRegister(9, 0x05);
  vga.SetDacEntry(0x05, {1, 2, 3});
  Image img;
  RenderScreen(pc.machine, img);
  EXPECT_EQ(PixelOf(img, 0, 0), (Rgb{170, 85, 0}));  // register 6 is 14h, brown
  EXPECT_EQ(PixelOf(img, 639, 479), (Rgb{255, 255, 255}));
  EXPECT_EQ(PixelOf(img, 100, 200), Expanded({1, 2, 3}));
  EXPECT_EQ(PixelOf(img, 1, 0), (Rgb{0, 0, 0}));
}

TEST(Render, Mode13hBytesIndexTheDac) {
  Pc pc(19);
  pc::Machine& m = pc.machine;
  m.memory.Write8({pc::kGraphicsSegment, 5 * 320 + 10}, 4);
  m.memory.Write8({pc::kGraphicsSegment, 199 * 320 + 319}, 200);
  m.memory.Write8({pc::kGraphicsSegment, 1}, 20);
  m.vga.SetDacEntry(200, {63, 32, 1});
  Image img;
  RenderScreen(m, img);
  EXPECT_EQ(PixelOf(img, 10, 5), (Rgb{170, 0, 0}));
  EXPECT_EQ(PixelOf(img, 319, 199), (Rgb{255, 130, 4}));
  EXPECT_EQ(PixelOf(img, 1, 0), Expanded(pc::DefaultMode13Dac(20)));
  EXPECT_EQ(PixelOf(img, 0, 0), (Rgb{0, 0, 0}));
  // The palette registers play no part in this model of mode 13h.
  m.vga.SetPaletteRegister(4, 0x3F);
  RenderScreen(m, img);
  EXPECT_EQ(PixelOf(img, 10, 5), (Rgb{170, 0, 0}));
}

TEST(Render, BorderIsTheOverscanDacEntry) {
  Pc pc(3);
  pc::OutputStage stage;
  EXPECT_EQ(stage.Scan(pc.machine).BorderColour(), (pc::Rgb8{0, 0, 0}));
  pc.machine.vga.set_overscan(0x21);
  pc.machine.vga.SetDacEntry(0x21, {63, 0, 16});
  pc::FrameChanges changes;
  EXPECT_EQ(stage.Scan(pc.machine, &changes).BorderColour(), (pc::Rgb8{255, 0, 65}));
  EXPECT_TRUE(changes.border);
}

TEST(Render, CursorIsAnUnderlineInTheCellsForeground) {
  Pc pc(3);
  pc::Machine& m = pc.machine;
  pc.PutCell(4, 10, ' ', 0x1E);
  m.memory.SetBda8(pc::bda::kCursorPos, 9);      // column 10
  m.memory.SetBda8(pc::bda::kCursorPos + 1, 3);  // row 4
  Image img;
  RenderScreen(m, img);
  const int x0 = 9 * 9, y0 = 3 * 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool line = y == 13 || y == 14;
      EXPECT_EQ(PixelOf(img, x0 + x, y0 + y), line ? (Rgb{255, 255, 85}) : (Rgb{0, 0, 170}))
          << x << "," << y;
    }
  }
  // Switched off (start line bit 5): nothing drawn.
  m.memory.SetBda16(pc::bda::kCursorShape, 0x2000);
  RenderScreen(m, img);
  EXPECT_EQ(PixelOf(img, x0, y0 + 13), (Rgb{0, 0, 170}));
}

// The cursor shows for 8 frames and hides for 8; blinking characters show
// their foreground for 16 frames and hide it for 16 (70 Hz in text modes).
TEST(Render, CursorAndBlinkingTextFollowTheFrameCount) {
  Pc pc(3);
  pc::Machine& m = pc.machine;
  pc.PutCell(1, 1, 0xDB, 0x9E);  // full block, yellow on blue, blinking
  m.memory.SetBda8(pc::bda::kCursorPos, 5);
  const pc::Nanos frame = m.vga.timing().frame;
  struct Case {
    uint64_t frame;
    bool cursor, character;
  };
  const Case cases[] = {{0, true, true},    {7, true, true},   {8, false, true},
                        {15, false, true},  {16, true, false}, {24, false, false},
                        {31, false, false}, {32, true, true}};
  pc::OutputStage stage;
  for (const Case& c : cases) {
    pc.clock.SleepUntil(c.frame * frame + frame / 2);
    const pc::Frame& f = stage.Scan(m);
    EXPECT_EQ(f.Colour(0, 0), c.character ? (pc::Rgb8{255, 255, 85}) : (pc::Rgb8{0, 0, 170}))
        << c.frame;
    EXPECT_EQ(f.Colour(5 * 9, 13), c.cursor ? (pc::Rgb8{170, 170, 170}) : (pc::Rgb8{0, 0, 0}))
        << c.frame;
  }
}

// Writers of video memory, the DAC and the palette never report a change:
// the adapter marks the scan lines itself.
TEST(Render, ChangedLinesAreMarkedByTheAdapter) {
  Pc pc(19);
  pc::Machine& m = pc.machine;
  pc::OutputStage stage;
  pc::FrameChanges changes;
  stage.Scan(m, &changes);
  EXPECT_TRUE(changes.geometry);  // the first look sees everything
  stage.Scan(m, &changes);
  EXPECT_FALSE(changes.Any());
  EXPECT_FALSE(stage.Pending(m));
  m.memory.Write8({pc::kGraphicsSegment, 7 * 320 + 3}, 9);
  m.memory.Write8({pc::kGraphicsSegment, 8 * 320 + 319}, 9);
  m.memory.Write8({pc::kGraphicsSegment, 20 * 320}, 9);
  m.memory.Write8({0x5000, 0}, 9);  // ordinary memory: nothing on the screen
  EXPECT_TRUE(stage.Pending(m));
  const pc::Frame& f = stage.Scan(m, &changes);
  EXPECT_FALSE(changes.geometry);
  EXPECT_EQ(changes.rows, (std::vector<pc::RowChange>{{7, 3, 4}, {8, 319, 320}, {20, 0, 1}}));
  EXPECT_EQ(f.Index(3, 7), 9);
  m.Out(pc::port::kDacWriteIndex, 9);
  for (int i = 0; i < 3; ++i) m.Out(pc::port::kDacData, 63);
  m.memory.Write8({pc::kGraphicsSegment, 30 * 320 + 5}, 4);
  stage.Scan(m, &changes);
  // The colour apart from the pixels: its entry, and the row whose pixels
  // changed.
  EXPECT_FALSE(changes.geometry);
  pc::DacSet nine;
  nine.Add(9);
  EXPECT_EQ(changes.colours, nine);
  EXPECT_FALSE(changes.border);
  EXPECT_EQ(changes.rows, (std::vector<pc::RowChange>{{30, 5, 6}}));
  pc::SetVideoMode(m, 0x12);  // another mode: every line anew
  stage.Scan(m, &changes);
  EXPECT_TRUE(changes.geometry);
  EXPECT_TRUE(changes.rows.empty());

  // Text: a cell marks its row of 16 scan lines, at its 9 columns.
  Pc text(3);
  pc::OutputStage t;
  t.Scan(text.machine);
  text.clock.SleepUntil(text.machine.vga.timing().frame / 2);  // the cursor stays on
  text.PutCell(3, 5, 'A', 0x07);
  t.Scan(text.machine, &changes);
  std::vector<pc::RowChange> cell;
  for (int y = 32; y < 48; ++y) cell.push_back({y, 36, 45});
  EXPECT_EQ(changes.rows, cell);

  // Mode 12h: a pixel marks its line, at its column.
  Pc planar(18);
  pc::OutputStage p;
  p.Scan(planar.machine);
  planar.machine.vga.SetPixel(100, 479, 5);
  p.Scan(planar.machine, &changes);
  EXPECT_EQ(changes.rows, (std::vector<pc::RowChange>{{479, 100, 101}}));
}

}  // namespace

namespace {

// Text comes from the character generator, where the BIOS loaded the font:
// a glyph loaded there shows, whatever the ROM holds.
TEST(Render, TextGlyphsComeFromTheCharacterGenerator) {
  Pc pc(3);
  pc.HideCursor();
  pc.PutCell(1, 1, 'A', 0x07);
  std::array<uint8_t, 256 * 16> font{};
  font['A' * 16 + 5] = 0x81;  // one row: the first and the last dot
  pc.machine.vga.LoadGlyphs(font.data(), 16);
  Image img;
  RenderScreen(pc.machine, img);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool on = y == 5 && (x == 0 || x == 7);
      EXPECT_EQ(PixelOf(img, x, y), on ? (Rgb{170, 170, 170}) : (Rgb{0, 0, 0})) << x << "," << y;
    }
}

// Mode 12h through the CPU's window, as after a BIOS mode set: a byte written
// sets eight pixels to 0Fh or 0, a read gives plane 0 of eight pixels.
TEST(Render, PlanarWindowActsAsWriteModeZero) {
  Pc pc(18);
  pc::Machine& m = pc.machine;
  m.memory.Write8({pc::kGraphicsSegment, 80 * 3 + 2}, 0xA0);  // y 3, x 16..23
  for (int x = 16; x < 24; ++x) EXPECT_EQ(m.vga.Pixel(x, 3), x == 16 || x == 18 ? 15 : 0) << x;
  m.vga.SetPixel(25, 3, 5);  // plane 0 set
  m.vga.SetPixel(26, 3, 6);  // plane 0 clear
  EXPECT_EQ(m.memory.Read8({pc::kGraphicsSegment, 80 * 3 + 3}), 0x40);
  // Past the 38400 bytes of the screen nothing is stored.
  m.memory.Write8({pc::kGraphicsSegment, 38400}, 0xFF);
  EXPECT_EQ(m.memory.Read8({pc::kGraphicsSegment, 38400}), 0xFF);
  EXPECT_EQ(m.vga.Pixel(0, 479), 0);
}

}  // namespace
