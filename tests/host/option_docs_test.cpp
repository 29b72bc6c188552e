// SPDX-License-Identifier: GPL-2.0-or-later
// The words of the option table agree with the parser: each range that a help
// text states is what the parser accepts, and --startup-mode names the modes of
// the video mode table. (README.md and the manual pages are written from the
// same texts by tools/option_docs; the test option_docs.up_to_date holds them.)
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/host/options.h"
#include "platform/pc/video_modes.h"

namespace {

std::string HelpOf(std::string_view name) {
  for (const host::OptionEntry& o : host::HostOptions()) {
    if (o.name == name) return host::OptionHelp(o);
  }
  ADD_FAILURE() << "no option " << name;
  return "";
}

TEST(OptionDocs, EveryFactIsFilledIn) {
  for (const host::OptionEntry& o : host::HostOptions()) {
    const std::string help = host::OptionHelp(o);
    EXPECT_EQ(help.find_first_of("{}"), std::string::npos) << o.name << ": " << help;
  }
}

// The parser accepts the edges of each range that the help states, and not
// beyond: the words and the code agree.
TEST(OptionDocs, RangesAreThoseOfTheParser) {
  // The range's ends, and what a value needs beside them.
  struct Case {
    std::string option, low, high, suffix, below, above;
  };
  const Case cases[] = {
      {"date", "1980-01-01", "2099-12-31", "", "1979-12-31", "2100-01-01"},
      {"time", "00:00", "23:59:59", "", "", "24:00"},
      {"key", "0", "999999999999", ":Enter", "", "1000000000000:Enter"},
      {"screenshot", "0", "999999999999", ":a.png", "", "1000000000000:a.png"},
      {"max-time", "1", "999999999999", "", "0", "1000000000000"},
      {"scale", "1", "16", "", "0", "17"},
  };
  for (const Case& c : cases) {
    const std::string opt = "--" + c.option + "=";
    EXPECT_TRUE(host::ParseOptions({opt + c.low + c.suffix}).ok()) << opt << c.low;
    EXPECT_TRUE(host::ParseOptions({opt + c.high + c.suffix}).ok()) << opt << c.high;
    if (!c.below.empty()) {
      EXPECT_FALSE(host::ParseOptions({opt + c.below}).ok()) << c.below;
    }
    EXPECT_FALSE(host::ParseOptions({opt + c.above}).ok()) << opt << c.above;
    const std::string help = HelpOf(c.option);
    EXPECT_NE(help.find(c.low + " to " + c.high), std::string::npos) << c.option << ": " << help;
  }
}

// The defaults that the help states are the parser's.
TEST(OptionDocs, DefaultsAreThoseOfTheParser) {
  const host::Options defaults;
  EXPECT_NE(HelpOf("max-time").find("(default: " + std::to_string(defaults.max_time_ms)),
            std::string::npos);
  EXPECT_NE(HelpOf("startup-mode").find("(default: " + std::to_string(defaults.startup_mode) + ")"),
            std::string::npos);
  EXPECT_FALSE(defaults.date || defaults.time || defaults.scale);
}

}  // namespace

// --startup-mode's words name every start-up mode of the video BIOS's table,
// and the graphics and 80x50 modes with the table's own summary of them.
TEST(OptionDocs, StartupModesAreThoseOfTheVideoModeTable) {
  const std::string help = HelpOf("startup-mode");
  EXPECT_NE(help.find("0-3, 7, 259 (80x50 text), 18 (640x480, 16 colours) or 19 (320x200, 256 "
                      "colours)"),
            std::string::npos)
      << help;
  for (const uint16_t mode : pc::StartupModes()) {
    SCOPED_TRACE(mode);
    EXPECT_TRUE(host::ParseOptions({"--startup-mode=" + std::to_string(mode)}).ok());
    if (mode <= 3) {
      EXPECT_NE(help.find("0-3"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(std::regex_search(help, std::regex("\\b" + std::to_string(mode) + "\\b")));
    const std::string summary(pc::StartupModeSummary(mode));
    ASSERT_FALSE(summary.empty());
    if (summary.find("x25") == std::string::npos) {
      EXPECT_NE(help.find(summary), std::string::npos) << summary;
    }
  }
}
