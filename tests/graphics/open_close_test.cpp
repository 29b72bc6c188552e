// SPDX-License-Identifier: GPL-2.0-or-later
// Driver registration, InitGraph, GraphResult and CloseGraph.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/graphics/drivers.h"
#include "platform/graphics/graphics_kit.h"
#include "platform/pc/interrupts.h"
#include "tests/graphics/open_kit.h"
#include "tests/support/virtual_pc.h"

namespace graphics_test {
namespace {

using testing_support::VirtualPc;

// RegisterDriver returns the number carried in the image, and the kit then reports that number as
// registered. None of the five images carries 2, so that number shows that registration does not
// spill over to others.
TEST(RegisterDriver, AcceptsTheFiveLinkedDriversWithTheirNumbers) {
  VirtualPc pc;
  gfx::GraphicsKit kit(pc.machine);
  EXPECT_EQ(kit.RegisterDriver(gfx::kAttDriver), 8);
  EXPECT_EQ(kit.RegisterDriver(gfx::kCgaDriver), 1);
  EXPECT_EQ(kit.RegisterDriver(gfx::kEgaVgaDriver), 9);
  EXPECT_EQ(kit.RegisterDriver(gfx::kHercDriver), 7);
  EXPECT_EQ(kit.RegisterDriver(gfx::kPc3270Driver), 10);
  EXPECT_EQ(kit.GraphResult(), gfx::grOk);
  for (int n : {1, 7, 8, 9, 10}) EXPECT_TRUE(kit.registered(n)) << n;
  EXPECT_FALSE(kit.registered(2));
}

// The expected bytes are written out by hand instead of computed, so a change of layout shows
// here. With the check byte all 14 bytes add up to a multiple of 256: 743 + 25 = 768.
TEST(RegisterDriver, TheEgaVgaImageIsLaidOutAsDocumented) {
  const std::vector<uint8_t> bytes(gfx::kEgaVgaDriver.begin(), gfx::kEgaVgaDriver.end());
  // "GKDV", version 1, number 9, name length 6, "EGAVGA", check byte.
  // Sum of the first 13 bytes: 71+75+68+86 + 1 + 9 + 6 + 69+71+65+86+71+65 = 743 = 0x2E7,
  // so the check byte is 0x100 - 0xE7 = 0x19.
  const std::vector<uint8_t> expected{'G', 'K', 'D', 'V', 1,   9,   6,
                                      'E', 'G', 'A', 'V', 'G', 'A', 0x19};
  EXPECT_EQ(bytes, expected);
}

struct BadImage {
  const char* what;
  std::vector<uint8_t> bytes;
};

// Copies the valid image and changes one byte without correcting the check byte, so a different
// value at any index upsets the sum. The index must be below 14, as the subscript is not checked.
std::vector<uint8_t> EgaVgaWith(size_t index, uint8_t value) {
  std::vector<uint8_t> b(gfx::kEgaVgaDriver.begin(), gfx::kEgaVgaDriver.end());
  b[index] = value;
  return b;
}

TEST(RegisterDriver, RejectsWhatIsNotADriverImage) {
  std::vector<uint8_t> truncated(gfx::kEgaVgaDriver.begin(), gfx::kEgaVgaDriver.end() - 1);
  std::vector<uint8_t> longer(gfx::kEgaVgaDriver.begin(), gfx::kEgaVgaDriver.end());
  // A zero leaves the sum of the bytes as it was, so only the length can give this image away.
  longer.push_back(0);
  const std::vector<BadImage> cases{
      {"empty", {}},
      {"signature", EgaVgaWith(0, 'X')},
      {"version", EgaVgaWith(4, 2)},
      {"check byte", EgaVgaWith(13, 0x18)},
      {"name changed, check byte not", EgaVgaWith(7, 'F')},
      {"truncated", truncated},
      {"trailing byte", longer},
      // A self-consistent image whose driver number is unknown (11): the check
      // byte is recomputed so that only the number is wrong.
      {"number",
       [] {
         auto b = EgaVgaWith(5, 11);
         // The number went up from 9 to 11, which adds 2 to the sum; taking 2 from the check byte,
         // 0x19 to 0x17, brings it back to 768.
         b[13] = uint8_t(b[13] - 2);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    // A new machine and kit for each image, so that no registration or error of one case can carry
    // over to the next.
    VirtualPc pc;
    gfx::GraphicsKit kit(pc.machine);
    EXPECT_EQ(kit.RegisterDriver(c.bytes), gfx::grInvalidDriver) << c.what;
    EXPECT_EQ(kit.GraphResult(), gfx::grInvalidDriver) << c.what;
    EXPECT_EQ(kit.GraphResult(), gfx::grOk) << c.what << ": reading resets it";
    // A rejected image must not leave a number registered, neither its own nor another.
    for (int n = 0; n <= gfx::kMaxDriverNumber; ++n) EXPECT_FALSE(kit.registered(n)) << c.what;
  }
}

// The fixture has already registered this driver and opened the kit, so it is the open state that
// causes the refusal. After CloseGraph the same image is accepted again, which also shows that
// registering twice is allowed.
TEST_F(OpenKit, RegisterDriverWhileOpenFails) {
  EXPECT_EQ(kit.RegisterDriver(gfx::kCgaDriver), gfx::grError);
  EXPECT_EQ(kit.GraphResult(), gfx::grError);
  kit.CloseGraph();
  EXPECT_EQ(kit.RegisterDriver(gfx::kCgaDriver), 1);
}

TEST(InitGraph, OnAVgaOpensMode12hClearedWithTheDefaults) {
  VirtualPc pc;
  gfx::GraphicsKit kit(pc.machine);
  RegisterAllDrivers(kit);
  // Leftovers of an earlier picture must be cleared by the mode set.
  pc.machine.vga.SetPixel(100, 100, 5);
  // Driver 0 asks for detection. InitGraph takes both variables by reference and writes back the
  // driver and mode it chose, as checked below.
  int driver = 0, mode = 0;
  kit.InitGraph(driver, mode, "C:\\KIT\\DRIVERS");
  EXPECT_EQ(kit.GraphResult(), gfx::grOk);
  EXPECT_TRUE(kit.open());
  EXPECT_EQ(driver, gfx::kEgaVga);
  EXPECT_EQ(mode, gfx::kVgaHi);
  // The mode is recorded in two places, the BIOS data area and the VGA's own display state; both
  // must have changed.
  EXPECT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), 0x12);
  EXPECT_EQ(pc.machine.vga.display().width, 640);
  EXPECT_EQ(pc.machine.vga.display().height, 480);
  EXPECT_EQ(pc.Pixel(100, 100), 0);
  EXPECT_EQ(kit.GetColor(), 15);
  EXPECT_EQ(kit.FillPattern(), gfx::kSolidFill);
  EXPECT_EQ(kit.FillColor(), 15);
  // The view port's corners are inclusive, so the full 640 x 480 screen ends at (639, 479).
  const gfx::ViewPort& v = kit.GetViewSettings();
  EXPECT_EQ(v.x1, 0);
  EXPECT_EQ(v.y1, 0);
  EXPECT_EQ(v.x2, 639);
  EXPECT_EQ(v.y2, 479);
  EXPECT_TRUE(v.clip);
  const gfx::TextSettings& t = kit.GetTextSettings();
  EXPECT_EQ(t.font, 0);
  EXPECT_EQ(t.direction, 0);
  EXPECT_EQ(t.char_size, 1);
  EXPECT_EQ(t.horiz, 0);  // left
  EXPECT_EQ(t.vert, 2);   // top
}

// Puts a recognisable text screen in place, so a failed InitGraph can be seen
// to have left it alone.
void WriteMarker(pc::Machine& m) {
  // A text cell is two bytes, the character and then its attribute, so these two writes fill the
  // top left cell that ExpectTextScreenKept reads back.
  m.memory.Write8({pc::kTextSegmentColour, 0}, 'T');
  m.memory.Write8({pc::kTextSegmentColour, 1}, 0x1E);
}

// The mode number alone would not be enough: a run that switched to graphics and back to mode 3
// would pass that check, but the mode set would have wiped the marker.
void ExpectTextScreenKept(const VirtualPc& pc) {
  EXPECT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), 3);
  EXPECT_EQ(pc.machine.vga.display().number, 3);
  EXPECT_EQ(pc.Char(1, 1), 'T');
  EXPECT_EQ(pc.Attr(1, 1), 0x1E);
}

TEST(InitGraph, WithoutAVgaFindsNoAdapterAndLeavesTheTextScreen) {
  pc::MachineConfig config;
  config.has_vga = false;
  VirtualPc pc(config);
  // The marker has to be in place before InitGraph, or the check at the end would have nothing to
  // find.
  WriteMarker(pc.machine);
  gfx::GraphicsKit kit(pc.machine);
  RegisterAllDrivers(kit);
  int driver = 0, mode = 0;
  kit.InitGraph(driver, mode, "");
  EXPECT_EQ(kit.GraphResult(), gfx::grNotDetected);
  // The error code comes back in the variable too, replacing the request for detection, so a
  // caller who tries again has to set it to 0 first.
  EXPECT_EQ(driver, gfx::grNotDetected);
  EXPECT_FALSE(kit.open());
  ExpectTextScreenKept(pc);
}

TEST(InitGraph, WithoutTheEgaVgaDriverRegisteredFailsAsIfNoFileWereFound) {
  VirtualPc pc;
  WriteMarker(pc.machine);
  gfx::GraphicsKit kit(pc.machine);
  // Every driver but the one this VGA needs. Detection therefore finds an adapter, and the failure
  // comes from the missing driver, with a different code from that of a machine without a VGA.
  for (const auto& image : {gfx::kAttDriver, gfx::kCgaDriver, gfx::kHercDriver, gfx::kPc3270Driver})
    ASSERT_GE(kit.RegisterDriver(image), 0);
  int driver = 0, mode = 0;
  kit.InitGraph(driver, mode, "C:\\NOWHERE");
  EXPECT_EQ(kit.GraphResult(), gfx::grFileNotFound);
  EXPECT_FALSE(kit.open());
  ExpectTextScreenKept(pc);
}

TEST(InitGraph, ExplicitDriversAndModes) {
  // With a VGA present, an explicit request can fail in three ways: a mode the driver does not
  // offer, a known driver whose adapter is not there even though it is registered, and a number
  // that belongs to no driver.
  struct Case {
    int driver, mode, result;
  };
  const std::array<Case, 5> cases{{
      {gfx::kEgaVga, gfx::kVgaHi, gfx::grOk},
      {gfx::kEgaVga, 0, gfx::grInvalidMode},
      {gfx::kCga, 0, gfx::grNotDetected},
      {gfx::kHercMono, 0, gfx::grNotDetected},
      {42, 0, gfx::grInvalidDriver},
  }};
  for (const Case& c : cases) {
    VirtualPc pc;
    gfx::GraphicsKit kit(pc.machine);
    RegisterAllDrivers(kit);
    // Copies, because InitGraph may write to its arguments and the failure messages still need the
    // values of the case.
    int driver = c.driver, mode = c.mode;
    kit.InitGraph(driver, mode, "");
    EXPECT_EQ(kit.GraphResult(), c.result) << c.driver << "/" << c.mode;
    EXPECT_EQ(kit.open(), c.result == gfx::grOk) << c.driver << "/" << c.mode;
    EXPECT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), c.result == gfx::grOk ? 0x12 : 3);
  }
}

TEST(CloseGraph, ReturnsToTheModeFoundByInitGraph) {
  // Modes 1 and 7 would expose a CloseGraph that simply returned to mode 3.
  for (uint16_t startup : {3, 1, 7}) {
    pc::MachineConfig config;
    config.startup_mode = startup;
    VirtualPc pc(config);
    gfx::GraphicsKit kit(pc.machine);
    RegisterAllDrivers(kit);
    int driver = 0, mode = 0;
    kit.InitGraph(driver, mode, "");
    // Without this check a kit that never left the startup mode would pass the comparisons after
    // CloseGraph.
    ASSERT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), 0x12);
    kit.CloseGraph();
    EXPECT_FALSE(kit.open());
    EXPECT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), startup);
    EXPECT_EQ(pc.machine.vga.display().number, startup);
    EXPECT_EQ(kit.GraphResult(), gfx::grOk);
  }
}

TEST(CloseGraph, RemembersTheModeOfTheFirstInitGraph) {
  pc::MachineConfig config;
  config.startup_mode = 1;
  VirtualPc pc(config);
  gfx::GraphicsKit kit(pc.machine);
  RegisterAllDrivers(kit);
  int driver = 0, mode = 0;
  kit.InitGraph(driver, mode, "");
  // The first call stored the detected driver here; 0 makes the second call detect again.
  driver = 0;
  kit.InitGraph(driver, mode, "");  // again while open: 12h must not become the mode to return to
  kit.CloseGraph();
  // The second InitGraph found 12h in the BIOS data area. Had it saved that, CloseGraph would
  // leave the machine in graphics instead of mode 1.
  EXPECT_EQ(pc.machine.memory.Bda8(pc::bda::kVideoMode), 1);
}

TEST(GraphResult, DrawingOnAClosedKitChangesNothingAndReportsIt) {
  VirtualPc pc;
  gfx::GraphicsKit kit(pc.machine);
  // No InitGraph has run, so the pixel must be dropped. The drawing call hands back no result
  // here; the error is learnt from GraphResult, whose first reading also clears it.
  kit.PutPixel(3, 3, 9);
  EXPECT_EQ(pc.Pixel(3, 3), 0);
  EXPECT_EQ(kit.GraphResult(), gfx::grNoInitGraph);
  EXPECT_EQ(kit.GraphResult(), gfx::grOk);
}

}  // namespace
}  // namespace graphics_test
