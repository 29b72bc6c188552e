// SPDX-License-Identifier: GPL-2.0-or-later
// The adapter as the one judge of change: what a write marks, seen through
// the output stage's FrameChanges. A write of the value already there marks
// nothing; a change marks its scan lines at the columns it touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/pc/interrupts.h"
#include "platform/pc/output_stage.h"
#include "tests/support/virtual_pc.h"

namespace {

using testing_support::StartingIn;
using testing_support::VirtualPc;
using Action = std::function<void(pc::Machine&)>;
using Rows = std::vector<pc::RowChange>;

// A machine in `mode` whose output stage has looked once.
struct Watched {
  VirtualPc pc;
  pc::OutputStage stage;
  explicit Watched(uint16_t mode, const Action& setup = nullptr) : pc(StartingIn(mode)) {
    // The cursor off: its blinking is not what these tests are about.
    pc.machine.memory.SetBda16(pc::bda::kCursorShape, 0x2000);
    if (setup) setup(pc.machine);
    stage.Scan(pc.machine);
  }
  pc::FrameChanges Look() {
    pc::FrameChanges c;
    stage.Scan(pc.machine, &c);
    return c;
  }
  // The frame as followed equals a first look now.
  bool FrameIsFresh() const {
    pc::OutputStage fresh;
    const pc::Frame& f = fresh.Scan(pc.machine);
    return f.pixels == stage.frame().pixels && f.dac == stage.frame().dac &&
           f.border == stage.frame().border;
  }
};

void Int10(pc::Machine& m, uint16_t ax, uint16_t bx, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.es = pc::kProgramDataSegment;
  pc::Int10(m, r);
}

void Cell(pc::Machine& m, int row, int col, uint8_t ch, uint8_t attr) {
  const pc::DisplayMode& d = m.vga.display();
  m.memory.Write16({d.text_segment, uint16_t((row * d.columns + col) * 2)},
                   uint16_t(attr << 8 | ch));
}

// Scan lines [row * h, row * h + h) at columns [x0, x1).
Rows TextRow(int row, int x0, int x1, int h = 16) {
  Rows rows;
  for (int y = row * h; y < row * h + h; ++y) rows.push_back({y, x0, x1});
  return rows;
}

void MoveBand(pc::Machine& m) {
  // The marquee's scroll: A000h:7302h to 7300h, 5120 words, rows 92..123.
  m.memory.MoveWords({pc::kGraphicsSegment, 0x7300}, {pc::kGraphicsSegment, 0x7302}, 5120);
}

struct Case {
  const char* what;
  uint16_t mode;
  Action setup;  // before the first look
  Action write;  // after it
};

// A write and the rows with columns it marks.
struct MarkCase {
  Case c;
  Rows rows;
};

void ExpectMarks(std::span<const MarkCase> cases) {
  for (const MarkCase& c : cases) {
    Watched w(c.c.mode, c.c.setup);
    c.c.write(w.pc.machine);
    EXPECT_EQ(w.Look().rows, c.rows) << c.c.what;
    EXPECT_TRUE(w.FrameIsFresh()) << c.c.what;
  }
}

Rows Join(std::initializer_list<Rows> parts) {
  Rows all;
  for (const Rows& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(ChangeMarks, AWriteOfTheValueThereMarksNothing) {
  const std::array<uint8_t, 8> run = {1, 2, 3, 4, 5, 6, 7, 8};
  const Case cases[] = {
      {"a byte of mode 13h", 19,
       [](pc::Machine& m) {
         m.memory.Write8({pc::kGraphicsSegment, 100}, 7);
       },
       [](pc::Machine& m) {
         m.memory.Write8({pc::kGraphicsSegment, 100}, 7);
       }},
      {"a text cell", 3, [](pc::Machine& m) { Cell(m, 1, 1, 'A', 0x1F); },
       [](pc::Machine& m) { Cell(m, 1, 1, 'A', 0x1F); }},
      {"a blank cell blanked", 3, nullptr, [](pc::Machine& m) { Cell(m, 24, 79, ' ', 0x07); }},
      {"the marquee's block move over black", 19, nullptr, MoveBand},
      {"a mode 12h pixel", 18, [](pc::Machine& m) { m.vga.SetPixel(5, 5, 9); },
       [](pc::Machine& m) { m.vga.SetPixel(5, 5, 9); }},
      {"a run of pixels", 18, [&](pc::Machine& m) { m.vga.SetPixels(600, 479, run.data(), 8); },
       [&](pc::Machine& m) { m.vga.SetPixels(600, 479, run.data(), 8); }},
      {"a filled run", 18, [](pc::Machine& m) { m.vga.FillPixels(0, 10, 640, 3); },
       [](pc::Machine& m) { m.vga.FillPixels(0, 10, 640, 3); }},
      {"a byte of mode 12h's window", 18,
       [](pc::Machine& m) {
         m.memory.Write8({pc::kGraphicsSegment, 80 * 3 + 2}, 0xA0);
       },
       [](pc::Machine& m) {
         m.memory.Write8({pc::kGraphicsSegment, 80 * 3 + 2}, 0xA0);
       }},
      {"a DAC entry through the ports", 18, nullptr,
       [](pc::Machine& m) {
         const pc::Rgb6 c = m.vga.dac()[9];
         m.Out(pc::port::kDacWriteIndex, 9);
         for (uint8_t v : {c.red, c.green, c.blue}) m.Out(pc::port::kDacData, v);
       }},
      {"INT 10h AX=1010h", 18, nullptr,
       [](pc::Machine& m) {
         const pc::Rgb6 c = m.vga.dac()[0x14];
         Int10(m, 0x1010, 0x14, uint16_t(c.green << 8 | c.blue), uint16_t(c.red << 8));
       }},
      {"INT 10h AX=1012h", 19, nullptr,
       [](pc::Machine& m) {
         for (int i = 0; i < 16; ++i) {
           const pc::Rgb6 c = m.vga.dac()[size_t(32 + i)];
           for (int k = 0; k < 3; ++k) {
             m.memory.Write8({pc::kProgramDataSegment, uint16_t(3 * i + k)}, k == 0   ? c.red
                                                                             : k == 1 ? c.green
                                                                                      : c.blue);
           }
         }
         Int10(m, 0x1012, 32, 16, 0);
       }},
      {"INT 10h AX=1000h", 18, nullptr,
       [](pc::Machine& m) { Int10(m, 0x1000, uint16_t(m.vga.palette()[6] << 8 | 6)); }},
      {"INT 10h AX=1001h", 3, nullptr,
       [](pc::Machine& m) { Int10(m, 0x1001, uint16_t(m.vga.overscan() << 8)); }},
      {"INT 10h AX=1002h", 18, nullptr,
       [](pc::Machine& m) {
         for (int i = 0; i < 16; ++i)
           m.memory.Write8({pc::kProgramDataSegment, uint16_t(i)}, m.vga.palette()[size_t(i)]);
         m.memory.Write8({pc::kProgramDataSegment, 16}, m.vga.overscan());
         Int10(m, 0x1002, 0, 0, 0);
       }},
      {"the font the character generator holds", 3, nullptr,
       [](pc::Machine& m) {
         m.vga.LoadGlyphs(m.memory.Raw().data() + pc::kRomFont8x16.Linear(), 16);
       }},
      {"a mode set to the mode shown, keeping memory", 3,
       [](pc::Machine& m) { m.memory.SetBda16(pc::bda::kCursorShape, 0x0D0E); },
       [](pc::Machine& m) { Int10(m, 0x0083, 0); }},
  };
  for (const Case& c : cases) {
    Watched w(c.mode, c.setup);
    const uint64_t serial = w.pc.machine.vga.change_serial();
    c.write(w.pc.machine);
    EXPECT_EQ(w.pc.machine.vga.change_serial(), serial) << c.what;
    EXPECT_FALSE(w.stage.Pending(w.pc.machine)) << c.what;
    EXPECT_FALSE(w.Look().Any()) << c.what;
  }
}

TEST(ChangeMarks, AChangeMarksItsLinesAtTheColumnsItTouched) {
  const std::array<uint8_t, 8> run = {1, 1, 5, 1, 1, 6, 1, 1};
  const MarkCase cases[] = {
      {{"two bytes of one mode 13h line", 19, nullptr,
        [](pc::Machine& m) {
          m.memory.Write8({pc::kGraphicsSegment, 5 * 320 + 10}, 4);
          m.memory.Write8({pc::kGraphicsSegment, 5 * 320 + 300}, 4);
        }},
       {{5, 10, 301}}},
      {{"bytes of two lines", 19, nullptr,
        [](pc::Machine& m) {
          m.memory.Write8({pc::kGraphicsSegment, 7 * 320 + 3}, 9);
          m.memory.Write8({pc::kGraphicsSegment, 8 * 320 + 319}, 9);
        }},
       {{7, 3, 4}, {8, 319, 320}}},
      // A run of pixels marks the run when any of them changed.
      {{"a run of pixels, two of them new", 18,
        [](pc::Machine& m) { m.vga.FillPixels(100, 7, 8, 1); },
        [&](pc::Machine& m) { m.vga.SetPixels(100, 7, run.data(), 8); }},
       {{7, 100, 108}}},
      {{"a filled run", 18, [](pc::Machine& m) { m.vga.SetPixel(300, 9, 2); },
        [](pc::Machine& m) { m.vga.FillPixels(290, 9, 20, 2); }},
       {{9, 290, 310}}},
      // A byte of mode 12h's window: its eight pixels.
      {{"a byte of mode 12h's window", 18, nullptr,
        [](pc::Machine& m) {
          m.memory.Write8({pc::kGraphicsSegment, 80 * 3 + 2}, 0xA0);
        }},
       {{3, 16, 24}}},
      {{"a character", 3, nullptr,
        [](pc::Machine& m) {
          m.memory.Write8({pc::kTextSegmentColour, (1 * 80 + 9) * 2}, 'A');
        }},
       TextRow(1, 81, 90)},
      {{"an attribute", 3, nullptr,
        [](pc::Machine& m) {
          m.memory.Write8({pc::kTextSegmentColour, (1 * 80 + 9) * 2 + 1}, 0x70);
        }},
       TextRow(1, 81, 90)},
      {{"a word of three cells and one of another row", 3, nullptr,
        [](pc::Machine& m) {
          for (int col = 9; col < 12; ++col) Cell(m, 1, col, 'w', 0x07);
          Cell(m, 3, 0, 'x', 0x07);
        }},
       Join({TextRow(1, 81, 108), TextRow(3, 0, 9)})},
      {{"a cell of 40 columns", 1, nullptr, [](pc::Machine& m) { Cell(m, 0, 39, 'z', 0x07); }},
       TextRow(0, 351, 360)},
      {{"a cell of 80x50", 259, nullptr, [](pc::Machine& m) { Cell(m, 49, 0, 'z', 0x07); }},
       TextRow(49, 0, 9, 8)},
  };
  ExpectMarks(cases);
}

// The marquee's scroll moves rows 92..123 two pixels left, the two leftmost
// pixels of each row from 93 on landing at the right end of the row above.
// Only what the move changes is marked: black rows stay unmarked.
TEST(ChangeMarks, TheMarqueesBlockMoveMarksWhatItChanged) {
  Watched w(19, [](pc::Machine& m) {
    const auto put = [&m](int x, int y, uint8_t c) {
      m.memory.Write8({pc::kGraphicsSegment, uint16_t(y * 320 + x)}, c);
    };
    for (int x = 0; x < 320; ++x) put(x, 95, 2);  // a row of one colour
    put(50, 100, 4);
    put(0, 110, 7);
    put(1, 124, 3);  // below the band: its first two bytes move into row 123
  });
  MoveBand(w.pc.machine);
  const Rows want = {{94, 318, 320},  {95, 318, 320}, {100, 48, 51},
                     {109, 318, 319}, {110, 0, 1},    {123, 319, 320}};
  EXPECT_EQ(w.Look().rows, want);
  EXPECT_TRUE(w.FrameIsFresh());
  EXPECT_EQ(w.stage.frame().Index(48, 100), 4);
  EXPECT_EQ(w.stage.frame().Index(319, 123), 3);
}

TEST(ChangeMarks, TextPageWritesOfTheBiosMarkTheCellsTheyChange) {
  const MarkCase cases[] = {
      // AH=09h: three times 'x' at the cursor (row 2, column 5).
      {{"INT 10h AH=09h", 3, [](pc::Machine& m) { Int10(m, 0x0200, 0, 0, 0x0205); },
        [](pc::Machine& m) { Int10(m, 0x0978, 0x001E, 3); }},
       TextRow(2, 45, 72)},
      // AH=0Eh: "Hi" at the cursor (row 0, column 0).
      {{"INT 10h AH=0Eh", 3, nullptr,
        [](pc::Machine& m) {
          Int10(m, 0x0E48, 0x0007);
          Int10(m, 0x0E69, 0x0007);
        }},
       TextRow(0, 0, 18)},
      // AH=06h: a window of rows 3..5, columns 10..19 up one line; row 4 held
      // "AB" at columns 10 and 11, row 5 "C" at column 12.
      {{"INT 10h AH=06h", 3,
        [](pc::Machine& m) {
          Cell(m, 4, 10, 'A', 0x07);
          Cell(m, 4, 11, 'B', 0x07);
          Cell(m, 5, 12, 'C', 0x07);
        },
        [](pc::Machine& m) { Int10(m, 0x0601, 0x0700, 0x030A, 0x0513); }},
       Join({TextRow(3, 90, 108), TextRow(4, 90, 117), TextRow(5, 108, 117)})},
      // A block move in text memory: row 1 onto row 0, which differs in two
      // cells.
      {{"a block move of a text row", 3,
        [](pc::Machine& m) {
          Cell(m, 1, 2, 'q', 0x07);
          Cell(m, 1, 70, 'r', 0x4E);
        },
        [](pc::Machine& m) {
          m.memory.MoveWords({pc::kTextSegmentColour, 0}, {pc::kTextSegmentColour, 160}, 80);
        }},
       TextRow(0, 18, 639)},
  };
  ExpectMarks(cases);
}

// The programs set the palette registers before their first frame; a change
// after a look must show at the next one all the same.
TEST(ChangeMarks, APaletteRegisterChangeShowsInTheNextScan) {
  struct PaletteCase {
    const char* what;
    uint16_t mode;
    Action draw;    // colour 9 at (5, 5)
    Action change;  // colour 9 to DAC entry 4
    bool border;
  };
  const auto table = [](pc::Machine& m) {
    for (int i = 0; i < 16; ++i)
      m.memory.Write8({pc::kProgramDataSegment, uint16_t(i)}, m.vga.palette()[size_t(i)]);
    m.memory.Write8({pc::kProgramDataSegment, 9}, 0x04);
    m.memory.Write8({pc::kProgramDataSegment, 16}, 0x01);  // overscan: blue
    Int10(m, 0x1002, 0, 0, 0);
  };
  const Action pixel = [](pc::Machine& m) { m.vga.SetPixel(5, 5, 9); };
  const Action cell = [](pc::Machine& m) { Cell(m, 0, 0, 0xDB, 0x09); };  // a full block
  const Action one = [](pc::Machine& m) { Int10(m, 0x1000, 0x0409); };
  const PaletteCase cases[] = {
      {"mode 12h, AX=1000h", 18, pixel, one, false},
      {"mode 12h, AX=1002h", 18, pixel, table, true},
      {"text, AX=1000h", 3, cell, one, false},
      {"text, AX=1002h", 3, cell, table, true},
  };
  for (const PaletteCase& c : cases) {
    Watched w(c.mode, c.draw);
    EXPECT_EQ(w.stage.frame().Index(5, 5), 0x39) << c.what;  // register 9's default
    c.change(w.pc.machine);
    EXPECT_TRUE(w.stage.Pending(w.pc.machine)) << c.what;
    const pc::FrameChanges changes = w.Look();
    EXPECT_EQ(w.stage.frame().Index(5, 5), 4) << c.what;
    EXPECT_EQ(w.stage.frame().Colour(5, 5), (pc::Rgb8{170, 0, 0})) << c.what;
    EXPECT_FALSE(changes.geometry) << c.what;
    EXPECT_TRUE(std::any_of(changes.rows.begin(), changes.rows.end(), [](const pc::RowChange& r) {
      return r.y == 5 && r.x0 <= 5 && 5 < r.x1;
    })) << c.what;
    EXPECT_EQ(changes.border, c.border) << c.what;
    EXPECT_TRUE(w.FrameIsFresh()) << c.what;
  }
}

TEST(ChangeMarks, DacAndOverscanChangesNameWhatChanged) {
  Watched w(19);
  pc::Machine& m = w.pc.machine;
  m.Out(pc::port::kDacWriteIndex, 9);
  for (int i = 0; i < 6; ++i) m.Out(pc::port::kDacData, uint8_t(20 + i));  // entries 9 and 10
  Int10(m, 0x1010, 200, 0x0203, 0x0100);                                   // red 1, green 2, blue 3
  pc::FrameChanges changes = w.Look();
  pc::DacSet want;
  for (uint8_t i : {9, 10, 200}) want.Add(i);
  EXPECT_EQ(changes.colours, want);
  EXPECT_TRUE(changes.rows.empty());
  EXPECT_FALSE(changes.border);  // the border shows entry 0
  EXPECT_EQ(w.stage.frame().dac[200], (pc::Rgb8{4, 8, 12}));
  // The border: its register, or the entry it shows.
  Int10(m, 0x1001, 0x0A00);
  changes = w.Look();
  EXPECT_TRUE(changes.border);
  EXPECT_TRUE(changes.colours.empty());
  Int10(m, 0x1010, 10, 0, 0);
  changes = w.Look();
  EXPECT_TRUE(changes.border);
  EXPECT_TRUE(changes.colours.Has(10));
  EXPECT_TRUE(w.FrameIsFresh());
}

// Each output stage finds what changed since its own last look: the columns
// when no other looked in between, else the lines whole.
TEST(ChangeMarks, LookersAtOtherTimesEachGetWhatChangedSinceTheirLook) {
  Watched a(19);
  pc::OutputStage b;
  b.Scan(a.pc.machine);
  pc::Machine& m = a.pc.machine;
  m.memory.Write8({pc::kGraphicsSegment, 5 * 320 + 10}, 4);
  EXPECT_EQ(a.Look().rows, (Rows{{5, 10, 11}}));
  m.memory.Write8({pc::kGraphicsSegment, 5 * 320 + 200}, 4);
  m.memory.Write8({pc::kGraphicsSegment, 6 * 320 + 30}, 4);
  EXPECT_EQ(a.Look().rows, (Rows{{5, 200, 201}, {6, 30, 31}}));
  pc::FrameChanges changes;
  b.Scan(m, &changes);
  EXPECT_EQ(changes.rows, (Rows{{5, 0, 320}, {6, 30, 31}}));
  EXPECT_TRUE(a.FrameIsFresh());
  EXPECT_EQ(b.frame().pixels, a.stage.frame().pixels);
}

// Many writes between two looks: each line from the first to the last
// column written.
TEST(ChangeMarks, ManyWritesBetweenLooksGiveEachLineTheirRange) {
  Watched w(19);
  pc::Machine& m = w.pc.machine;
  std::vector<int> from(200, 320), to(200, 0);
  for (int i = 0; i < 3000; ++i) {
    const int y = (i % 100) * 2, x = 40 + (i * 37) % 200;
    m.memory.Write8({pc::kGraphicsSegment, uint16_t(y * 320 + x)}, uint8_t(1 + i % 200));
    from[size_t(y)] = std::min(from[size_t(y)], x);
    to[size_t(y)] = std::max(to[size_t(y)], x + 1);
  }
  Rows want;
  for (int y = 0; y < 200; y += 2) want.push_back({y, from[size_t(y)], to[size_t(y)]});
  EXPECT_EQ(w.Look().rows, want);
  EXPECT_TRUE(w.FrameIsFresh());
}

}  // namespace
