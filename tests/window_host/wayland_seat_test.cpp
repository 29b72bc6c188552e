// SPDX-License-Identifier: GPL-2.0-or-later
// The question put to a Wayland compositor before SDL starts: does it have a
// keyboard? Asked of a stand-in compositor with and without seats, and of
// one that never answers.
#include "platform/window/wayland_seat.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/fake_wayland.h"
#include "tests/support/temp_dir.h"

namespace {

using host::WaylandKeyboard;

TEST(WaylandSeat, TheSeatsAndTheirKeyboards) {
  struct Case {
    std::vector<uint32_t> seats;  // their capabilities
    WaylandKeyboard keyboard;
  };
  const Case cases[] = {
      {{}, WaylandKeyboard::kNoSeat},
      {{1}, WaylandKeyboard::kNoKeyboard},  // a pointer only
      {{1, 4}, WaylandKeyboard::kNoKeyboard},
      {{2}, WaylandKeyboard::kKeyboard},
      {{1, 3}, WaylandKeyboard::kKeyboard},  // the second seat has one
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seats.size());
    testing_support::FakeWayland compositor(dir.Path("wayland-9"), c.seats);
    ASSERT_TRUE(compositor.ok());
    EXPECT_EQ(host::ProbeWaylandKeyboard(compositor.path(), 5000), c.keyboard);
  }
}

TEST(WaylandSeat, ACompositorThatDoesNotAnswerOrIsNotThere) {
  testing_support::TempDir dir;
  {
    testing_support::FakeWayland silent(dir.Path("wayland-9"), {2}, true);
    ASSERT_TRUE(silent.ok());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host::ProbeWaylandKeyboard(silent.path(), 200), WaylandKeyboard::kNoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  // Nothing listens there: SDL finds that out itself, and says so.
  EXPECT_EQ(host::ProbeWaylandKeyboard(dir.Path("wayland-9"), 200), WaylandKeyboard::kUnknown);
}

TEST(WaylandSeat, WhatIsWrongWithTheCompositor) {
  EXPECT_EQ(host::WaylandUnusable(WaylandKeyboard::kNoSeat), "has no keyboard (no seat)");
  EXPECT_EQ(host::WaylandUnusable(WaylandKeyboard::kNoKeyboard), "has no keyboard");
  EXPECT_EQ(host::WaylandUnusable(WaylandKeyboard::kNoAnswer), "does not answer");
  EXPECT_EQ(host::WaylandUnusable(WaylandKeyboard::kKeyboard), "");
  EXPECT_EQ(host::WaylandUnusable(WaylandKeyboard::kUnknown), "");
}

}  // namespace
