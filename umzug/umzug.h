// SPDX-License-Identifier: GPL-2.0-or-later
// The address-change notice program: a message scrolls through a band of the
// 320x200 screen until a key is waiting; then a boxed notice with the new
// address is written on the start-up text screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/text_console.h"
#include "platform/pc/machine.h"
#include "umzug/settings.h"

namespace umzug {

// ---- The announced address ----------------------------------------------

struct AddressRecord {
  std::string_view Name;
  std::string_view Street;
  std::string_view Town;
  std::string_view Phone1;
  std::string_view Phone2;
};

// The build-time values, in code page 437.
inline constexpr AddressRecord NewAddress{settings::kName, settings::kStreet, settings::kTown,
                                          settings::kPhone1, settings::kPhone2};

// Where each value stands in the notice box: first column and room up to the
// frame (Name, phones) or up to the blank before "Tel."/"oder" (Street, Town).
inline constexpr int kAddressColumn = 22;
inline constexpr int kPhoneColumn = 55;
inline constexpr std::size_t kNameRoom = 55;    // columns 22..76
inline constexpr std::size_t kStreetRoom = 26;  // columns 22..47
inline constexpr std::size_t kTownRoom = 26;    // columns 22..47
inline constexpr std::size_t kPhoneRoom = 22;   // columns 55..76

// The build refuses values that do not fit (umzug/settings.cmake); checked
// here once more.
static_assert(!NewAddress.Name.empty() && NewAddress.Name.size() <= kNameRoom);
static_assert(!NewAddress.Street.empty() && NewAddress.Street.size() <= kStreetRoom);
static_assert(!NewAddress.Town.empty() && NewAddress.Town.size() <= kTownRoom);
static_assert(!NewAddress.Phone1.empty() && NewAddress.Phone1.size() <= kPhoneRoom);
static_assert(!NewAddress.Phone2.empty() && NewAddress.Phone2.size() <= kPhoneRoom);

// ---- State of a run ---------------------------------------------------------

inline constexpr std::size_t kMessageCapacity = 1000;
inline constexpr std::size_t kSourceLineLimit = 255;

struct UmzugState {
  // The message, one character code per position; position k (1..1000) is
  // stored at index k - 1.
  std::array<uint8_t, kMessageCapacity> MessageText{};
  uint16_t MessageLength = 0;  // positions in use
  pc::FarPtr RomFont{};        // the 8x8 glyph table, codes 00h..FFh at code * 8
};

// One run of the program: its state and the platform it runs on.
struct Umzug {
  pc::Machine& machine;
  con::TextConsole& console;
  UmzugState state;
};

// ---- Message (message.cpp) --------------------------------------------------

// The three source lines of the message, in order, before any cut.
std::array<std::string, 3> SourceLines(const AddressRecord& address);
// Fills MessageText and MessageLength from the source lines, each cut to its
// first 255 characters.
void BuildMessage(UmzugState& state, const AddressRecord& address = NewAddress);

// ---- Marquee (marquee.cpp) --------------------------------------------------

// Palette index of each drawing step r = 0..15 (the stripes of the letters).
inline constexpr std::array<uint8_t, 16> StripeColours{1, 9, 1, 9, 9, 3, 9, 3,
                                                       3, 9, 3, 9, 9, 1, 9, 1};

// The band on the mode-13h screen.
inline constexpr uint16_t kVideoSegment = pc::kGraphicsSegment;
inline constexpr uint16_t kScreenWidth = 320;
inline constexpr uint16_t kBandTopRow = 92;        // glyph columns cover rows 92..108
inline constexpr uint16_t kDrawColumn = 318;       // each glyph column enters at x 318..319
inline constexpr uint16_t kScrollTarget = 0x7300;  // row 92, x 0
inline constexpr uint16_t kScrollWords = 5120;     // rows 92..123, moved one word left

// Video BIOS mode set (INT 10h, AH = 00h, AL = the mode).
void SetVideoMode(Umzug& u, uint16_t mode);
// RomFont := ES:BP of INT 10h AX = 1130h, BH = 03h. The virtual PC's video ROM
// keeps the glyphs of 80h..FFh straight after those of 00h..7Fh (the BH = 04h
// table), so every code's glyph lies at RomFont + code * 8.
void LoadRomFont(Umzug& u);
// Scrolls the message through the band, one glyph column per displayed frame,
// until a key is waiting (tested after each letter); the key is left waiting.
void RunMarquee(Umzug& u);

// ---- Notice screen (notice_screen.cpp) -----------------------------------

inline constexpr std::size_t kNoticeWidth = 80;

// The seven lines of the box, 80 characters each. A value longer than its room
// is cut, so that the frame and the labels always stay intact.
std::array<std::string, 7> NoticeLines(const AddressRecord& address = NewAddress);
// Discards every waiting key, both codes of an extended one; never waits.
void FlushKeys(con::TextConsole& console);
// Clears the screen white on black and writes the box from row 7 in white on
// blue; no line end follows a box line.
void ShowNotice(con::TextConsole& console, const AddressRecord& address = NewAddress);

// ---- Program (umzug.cpp) ----------------------------------------------------

void UmzugMain(pc::Machine& machine);

}  // namespace umzug
