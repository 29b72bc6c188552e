// SPDX-License-Identifier: GPL-2.0-or-later
// The host options as the manual pages and the README describe them must be
// those of the parser's table: the same names, the same value syntax, and the
// range and default of each in the table's words. --help is made from the
// table; its texts must state the range and default too.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/host/options.h"
#include "platform/pc/video_modes.h"

namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(TU_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Collapse(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// roff text as it reads: font changes dropped, \- as -, quotes as ".
std::string PlainRoff(std::string s) {
  s = std::regex_replace(s, std::regex(R"(\\f[RBIP])"), "");
  s = std::regex_replace(s, std::regex(R"(\\\((lq|rq))"), "\"");
  s = std::regex_replace(s, std::regex(R"(\\-)"), "-");
  s = std::regex_replace(s, std::regex(R"(\\[ ~])"), " ");
  return s;
}

// An option as a document shows it: "--name=VALUE", and what it says of it.
using Described = std::map<std::string, std::string>;

std::string Shown(const host::OptionEntry& o) {
  std::string s = "--";
  s += o.name;
  if (!o.value.empty())
    s += o.value_optional ? "[=" + std::string(o.value) + "]" : "=" + std::string(o.value);
  return s;
}

// The .TP items of the manual page's HOST OPTIONS section.
Described FromManPage(const std::string& page) {
  const size_t start = page.find("\n.SH HOST OPTIONS\n");
  const size_t end = page.find("\n.SH ", start + 1);
  EXPECT_NE(start, std::string::npos);
  std::istringstream lines(page.substr(start, end - start));
  Described found;
  std::string line, current;
  bool tag_next = false;
  while (std::getline(lines, line)) {
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (tag_next) {
      tag_next = false;
      // ".B \-\-name" or ".BI \-\-name= VALUE...": the macro's words joined.
      std::smatch m;
      EXPECT_TRUE(std::regex_match(line, m, std::regex(R"(\.BI? (.*))"))) << "tag line " << line;
      current = PlainRoff(std::regex_replace(m[1].str(), std::regex(" "), ""));
      found[current];
      continue;
    }
    if (current.empty()) continue;
    if (line.rfind(".", 0) == 0) {
      // A font macro's words are text; other requests are not.
      std::smatch m;
      if (!std::regex_match(line, m, std::regex(R"(\.(B|I|BR|IR|RB|BI) (.*))"))) continue;
      // Two-letter macros alternate fonts between words written together.
      const bool alternating = m[1].length() == 2;
      const std::string words = m[2].str();
      line = alternating ? std::regex_replace(words, std::regex(" "), "") : words;
    }
    found[current] += PlainRoff(line) + " ";
  }
  for (auto& [name, text] : found) text = Collapse(text);
  return found;
}

// The rows of the README's option table: "| `--a=X`, `--b` | text |".
Described FromReadme(const std::string& readme) {
  Described found;
  std::istringstream lines(readme);
  std::string line;
  const std::regex row(R"(\| (`--[^|]*) \| (.*) \|)");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    const std::string names = m[1].str();
    const std::string text = Collapse(std::regex_replace(m[2].str(), std::regex("`"), ""));
    const std::regex name("`(--[^`]*)`");
    for (auto it = std::sregex_iterator(names.begin(), names.end(), name);
         it != std::sregex_iterator(); ++it)
      found[(*it)[1].str()] = text;
  }
  return found;
}

void ExpectSameAsTheTable(const Described& described, const std::string& where) {
  for (const host::OptionEntry& o : host::HostOptions()) {
    const auto it = described.find(Shown(o));
    if (it == described.end()) {
      ADD_FAILURE() << where << " does not describe " << Shown(o);
      continue;
    }
    if (!o.range.empty()) {
      EXPECT_NE(it->second.find(o.range), std::string::npos)
          << where << ": " << Shown(o) << " does not give the range \"" << o.range
          << "\": " << it->second;
    }
    if (!o.default_text.empty()) {
      const std::string d = "default: " + std::string(o.default_text);
      EXPECT_NE(it->second.find(d), std::string::npos)
          << where << ": " << Shown(o) << " does not say \"" << d << "\": " << it->second;
    }
  }
  for (const auto& [shown, text] : described) {
    bool known = false;
    for (const host::OptionEntry& o : host::HostOptions()) known = known || Shown(o) == shown;
    EXPECT_TRUE(known) << where << " describes " << shown << ", which the parser does not know";
  }
}

TEST(OptionDocs, HelpTextsStateRangeAndDefault) {
  for (const host::OptionEntry& o : host::HostOptions()) {
    EXPECT_NE(o.help.find(o.range), std::string::npos) << o.name;
    if (!o.default_text.empty()) {
      EXPECT_NE(o.help.find("default: " + std::string(o.default_text)), std::string::npos)
          << o.name;
    }
    if (o.value.empty()) {
      EXPECT_TRUE(o.range.empty() && o.default_text.empty()) << o.name;
    }
  }
}

// The defaults that the table states are the parser's.
TEST(OptionDocs, DefaultsAreThoseOfTheParser) {
  const host::Options defaults;
  for (const host::OptionEntry& o : host::HostOptions()) {
    if (o.name == "max-time") {
      EXPECT_EQ(o.default_text, std::to_string(defaults.max_time_ms));
    } else if (o.name == "startup-mode") {
      EXPECT_EQ(o.default_text, std::to_string(defaults.startup_mode));
    }
  }
  EXPECT_FALSE(defaults.date || defaults.time || defaults.scale);
}

TEST(OptionDocs, ManualPagesDescribeTheTable) {
  for (const std::string page : {"tika.1", "umzug.1"}) {
    const std::string text = ReadSource("share/man/" + page);
    ASSERT_FALSE(text.empty()) << page;
    ExpectSameAsTheTable(FromManPage(text), page);
  }
}

TEST(OptionDocs, ReadmeDescribesTheTable) {
  const std::string readme = ReadSource("README.md");
  ASSERT_FALSE(readme.empty());
  ExpectSameAsTheTable(FromReadme(readme), "README.md");
}

// The parser accepts the edges of each range that the table states, and not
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
    for (const host::OptionEntry& o : host::HostOptions()) {
      if (o.name != c.option) continue;
      EXPECT_EQ(o.range, c.low + " to " + c.high) << c.option;
    }
  }
}

}  // namespace

// --startup-mode's words name every start-up mode of the video BIOS's table,
// and the graphics and 80x50 modes with the table's own summary of them.
TEST(OptionDocs, StartupModesAreThoseOfTheVideoModeTable) {
  std::string help;
  for (const host::OptionEntry& o : host::HostOptions()) {
    if (o.name == "startup-mode") help = std::string(o.help);
  }
  ASSERT_FALSE(help.empty());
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
