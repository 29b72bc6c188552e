// SPDX-License-Identifier: GPL-2.0-or-later
// The screen dump and the terminal echo at exit.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/cp437.h"
#include "platform/host/dump.h"
#include "platform/host/echo.h"
#include "platform/pc/interrupts.h"

namespace {

// The clock is declared before the machine because members are built in that order and the machine
// is constructed from it.
struct TextPc {
  pc::VirtualClock clock;
  pc::Machine machine{clock, pc::MachineConfig{}};
  // Rows and columns count from 1. A cell is two bytes, character then attribute, so row 25,
  // column 80 lies at (24 * 80 + 79) * 2 = 3998. Text that passes column 80 runs on into the next
  // row.
  void Put(int row, int col, const std::string& text, uint8_t attr = 0x07) {
    for (size_t i = 0; i < text.size(); ++i) {
      const uint16_t off = uint16_t(((row - 1) * 80 + col - 1 + int(i)) * 2);
      machine.memory.Write8({pc::kTextSegmentColour, off}, uint8_t(text[i]));
      machine.memory.Write8({pc::kTextSegmentColour, uint16_t(off + 1)}, attr);
    }
  }
  void Cursor(int row, int col) {
    // The BIOS data area keeps the column in the low byte and the row in the next, both counted
    // from 0.
    machine.memory.SetBda8(pc::bda::kCursorPos, uint8_t(col - 1));
    machine.memory.SetBda8(pc::bda::kCursorPos + 1, uint8_t(row - 1));
  }
};

TEST(ScreenDump, TextScreenHeaderAndRawCells) {
  TextPc pc;
  pc.Put(1, 1, "Hallo", 0x1E);
  pc.Put(25, 80, "!", 0x4F);
  pc.Cursor(5, 10);
  const std::string dump = host::ScreenDump(pc.machine);
  const std::string header = "TEXTSCREEN 80 25 5 10\n";
  // After the header come 4000 raw bytes with nothing between rows or at the end.
  ASSERT_EQ(dump.size(), header.size() + 80 * 25 * 2);
  EXPECT_EQ(dump.substr(0, header.size()), header);
  const std::string cells = dump.substr(header.size());
  // The literal is split because a \x escape takes every hex digit that follows: "\x1Ea" would be
  // read as one number.
  EXPECT_EQ(cells.substr(0, 4), std::string("H\x1E"
                                            "a\x1E"));
  // Byte 10 is the sixth cell, the first one after "Hallo": an untouched cell is a space with
  // attribute 07h.
  EXPECT_EQ(cells.substr(10, 2), std::string(" \x07"));
  EXPECT_EQ(cells.substr(cells.size() - 2), std::string("!\x4F"));
}

TEST(ScreenDump, OtherTextModes) {
  struct Case {
    // Mode 259 does not fit in a byte.
    uint16_t mode;
    const char* header;
    size_t cells;
  };
  const Case cases[] = {{1, "TEXTSCREEN 40 25 1 1\n", 40 * 25},
                        {259, "TEXTSCREEN 80 50 1 1\n", 80 * 50},
                        {7, "TEXTSCREEN 80 25 1 1\n", 80 * 25}};
  for (const Case& c : cases) {
    pc::VirtualClock clock;
    pc::MachineConfig config;
    config.startup_mode = c.mode;
    pc::Machine m(clock, config);
    const std::string dump = host::ScreenDump(m);
    EXPECT_EQ(dump.substr(0, std::string(c.header).size()), c.header);
    EXPECT_EQ(dump.size(), std::string(c.header).size() + c.cells * 2) << c.mode;
    EXPECT_EQ(dump.substr(dump.size() - 2), std::string(" \x07"));
  }
}

TEST(ScreenDump, GraphicsModesGiveOnlyTheirNumber) {
  for (uint16_t mode : {18, 19}) {
    pc::VirtualClock clock;
    pc::MachineConfig config;
    config.startup_mode = mode;
    pc::Machine m(clock, config);
    EXPECT_EQ(host::ScreenDump(m), "GRAPHICS " + std::to_string(mode) + "\n");
  }
}

TEST(Echo, RowsAboveTheCursorTrimmed) {
  TextPc pc;
  pc.Put(1, 1, "Erste Zeile   ");
  pc.Put(3, 5, "dritte");
  pc.Put(4, 1, "Prompt> rest");
  pc.Put(6, 1, "below the cursor");
  // Column 9 is where "rest" begins, so the cursor's row is cut to "Prompt> " and then trimmed.
  // The blank row 2 still gives an empty line, and row 6 is left out.
  pc.Cursor(4, 9);
  EXPECT_EQ(host::EchoText(pc.machine, false), "Erste Zeile\n\n    dritte\nPrompt>\n");
}

TEST(Echo, CursorAtTheStartOfItsRowAddsNoLine) {
  TextPc pc;
  pc.Put(1, 1, "eins");
  pc.Put(2, 1, "zwei");
  // No cell of row 2 lies before the cursor, so "zwei" is not echoed and no empty line appears in
  // its place.
  pc.Cursor(2, 1);
  EXPECT_EQ(host::EchoText(pc.machine, false), "eins\n");
  pc.Cursor(1, 1);
  EXPECT_EQ(host::EchoText(pc.machine, false), "");
}

TEST(Echo, CodePage437AsUtf8) {
  TextPc pc;
  // Codes 01h and 7Fh are control characters in a text stream, but in text memory they are glyphs,
  // so they must come out as a face and a house.
  pc.Put(1, 1, "\xC9\xCD\xBB \x84\x94\x81\xE1 \x01\x7F\xB0 \x9B\x9D\xAF");
  pc.Cursor(2, 1);
  EXPECT_EQ(host::EchoText(pc.machine, false),
            "\u2554\u2550\u2557 \u00E4\u00F6\u00FC\u00DF \u263A\u2302\u2591 \u00A2\u00A5\u00BB\n");
}

TEST(Echo, BlankGlyphsAreTrimmed) {
  TextPc pc;
  // The length is given because a string made from the literal alone would end at the first zero
  // byte. Codes 00h and FFh look blank on the screen and are trimmed like spaces.
  pc.Put(1, 1, std::string("a\0\0\xFF  ", 6));
  pc.Cursor(2, 1);
  EXPECT_EQ(host::EchoText(pc.machine, false), "a\n");
}

TEST(Echo, ColoursForTerminals) {
  TextPc pc;
  pc.Put(1, 1, "plain ");
  // The low four bits are the text colour and the next three the background: 1Eh is text 14, shown
  // as 93, on background 1, shown as 44.
  pc.Put(1, 7, "Box", 0x1E);  // yellow on blue
  pc.Put(1, 10, "  ", 0x1E);  // blue blanks stay
  pc.Put(2, 1, "red", 0x04);  // red on black
  pc.Put(2, 4, "   ", 0x07);  // trimmed
  pc.Put(3, 1, "b", 0x8F);    // blinking bright white: blink not shown
  pc.Cursor(4, 1);
  // Text in 07h gets no escape at all, and a coloured run is reset before the newline, so the
  // colour does not spill into the next line.
  EXPECT_EQ(host::EchoText(pc.machine, true),
            "plain \x1b[0;93;44mBox  \x1b[0m\n"
            "\x1b[0;31;40mred\x1b[0m\n"
            "\x1b[0;97;40mb\x1b[0m\n");
}

TEST(Echo, AnsiColourOrder) {
  // Text colours 0..15 in their order: black blue green cyan red magenta brown
  // grey, then the bright ones.
  const int expected_fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int expected_bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int colour = 0; colour < 16; ++colour) {
    TextPc pc;
    // The background takes the low three bits of the text colour, so 16 rounds cover all text
    // colours and each background twice. Colour 9 gives 19h, expected as 94 and 44.
    const uint8_t attr = uint8_t(colour | (colour & 7) << 4);
    pc.Put(1, 1, "x", attr == 0x07 ? 0x77 : attr);
    pc.Cursor(2, 1);
    const uint8_t shown = attr == 0x07 ? 0x77 : attr;
    const std::string sgr = "\x1b[0;" + std::to_string(expected_fg[shown & 15]) + ";" +
                            std::to_string(expected_bg[(shown >> 4) & 7]) + "m";
    EXPECT_EQ(host::EchoText(pc.machine, true), sgr + "x\x1b[0m\n") << colour;
  }
}

TEST(Echo, NothingAfterAGraphicsScreen) {
  for (uint16_t mode : {18, 19}) {
    pc::VirtualClock clock;
    pc::MachineConfig config;
    config.startup_mode = mode;
    pc::Machine m(clock, config);
    // Both forms must give an empty string, without even a colour reset.
    EXPECT_EQ(host::EchoText(m, false), "");
    EXPECT_EQ(host::EchoText(m, true), "");
  }
}

TEST(Cp437, TableSamples) {
  EXPECT_EQ(host::kCp437ToUnicode[0x41], u'A');
  EXPECT_EQ(host::kCp437ToUnicode[0x80], u'\u00C7');
  EXPECT_EQ(host::kCp437ToUnicode[0x9E], u'\u20A7');
  EXPECT_EQ(host::kCp437ToUnicode[0xB3], u'\u2502');
  EXPECT_EQ(host::kCp437ToUnicode[0xDB], u'\u2588');
  EXPECT_EQ(host::kCp437ToUnicode[0xE0], u'\u03B1');
  EXPECT_EQ(host::kCp437ToUnicode[0xFE], u'\u25A0');
  // Printable ASCII maps to itself. The loop stops before 7Fh, which is the house glyph in this
  // code page.
  for (int c = 0x20; c < 0x7F; ++c) EXPECT_EQ(host::kCp437ToUnicode[c], char16_t(c));
}

}  // namespace
