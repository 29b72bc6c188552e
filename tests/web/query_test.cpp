// SPDX-License-Identifier: GPL-2.0-or-later
// The page's query against the command line it stands for: the same options,
// the same errors; what the address adds of its own (percent-encoding,
// parameters of other sites, a %00) handled as a browser and a command line
// would.
#include "platform/web/query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct QueryCase {
  std::vector<web::QueryParameter> query;
  std::vector<std::string> command_line;  // the same run as host options
};

class QueryMatchesCommandLine : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryMatchesCommandLine, SameOptionsOrSameError) {
  const web::QueryResult read = web::ParseQuery(GetParam().query);
  const host::ParseResult& page = read.parsed;
  const host::ParseResult command = host::ParseOptions(GetParam().command_line);
  EXPECT_EQ(page.error, command.error);
  EXPECT_EQ(page.options.date.has_value(), command.options.date.has_value());
  if (page.options.date && command.options.date) {
    EXPECT_EQ(page.options.date->year, command.options.date->year);
    EXPECT_EQ(page.options.date->month, command.options.date->month);
    EXPECT_EQ(page.options.date->day, command.options.date->day);
    EXPECT_EQ(page.options.date->day_of_week, command.options.date->day_of_week);
  }
  EXPECT_EQ(page.options.time.has_value(), command.options.time.has_value());
  if (page.options.time && command.options.time) {
    EXPECT_EQ(page.options.time->hour, command.options.time->hour);
    EXPECT_EQ(page.options.time->minute, command.options.time->minute);
    EXPECT_EQ(page.options.time->second, command.options.time->second);
  }
  EXPECT_EQ(page.options.startup_mode, command.options.startup_mode);
  EXPECT_EQ(page.options.program_args, command.options.program_args);
  EXPECT_EQ(page.options.command_tail, command.options.command_tail);
}

const std::string kLong(127, 'x');

std::string Repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Query, QueryMatchesCommandLine,
    testing::Values(
        QueryCase{{}, {}},
        QueryCase{{{"date", "1995-03-05"}, {"time", "09:04"}, {"arg", "1996"}},
                  {"--date=1995-03-05", "--time=09:04", "1996"}},
        QueryCase{{{"arg", "96"}, {"startup-mode", "19"}, {"arg", "x+y"}},
                  {"--startup-mode=19", "96", "x y"}},
        // Arguments that look like options are the program's, as after "--".
        QueryCase{{{"arg", "--date=2000-01-01"}, {"arg", "--"}}, {"--", "--date=2000-01-01", "--"}},
        QueryCase{{{"date", "1995-13-01"}}, {"--date=1995-13-01"}},
        QueryCase{{{"date", "2100-01-01"}}, {"--date=2100-01-01"}},
        QueryCase{{{"time", "24:00"}}, {"--time=24:00"}}, QueryCase{{{"time", ""}}, {"--time="}},
        QueryCase{{{"startup-mode", "4"}}, {"--startup-mode=4"}},
        QueryCase{{{"startup-mode", "259"}}, {"--startup-mode=259"}},
        QueryCase{{{"date", "1995-03-05"}, {"date", "1995-03-05"}},
                  {"--date=1995-03-05", "--date=1995-03-05"}},
        QueryCase{{{"time", "12:00%0A"}}, {"--time=12:00\n"}},
        QueryCase{{{"arg", kLong}}, {"--", kLong}},
        // Names and values are percent-decoded, as URLSearchParams does.
        QueryCase{{{"d%61te", "1995%2D03-05"}, {"arg", "%31996"}}, {"--date=1995-03-05", "1996"}},
        QueryCase{{{"arg", "x%20y%2Bz"}}, {"x y+z"}},
        QueryCase{{{"arg", "100%"}, {"arg", "%zz%4"}}, {"100%", "%zz%4"}},
        // Code page 437 characters count one each, as on the command line.
        QueryCase{{{"arg", "%C3%A4%C3%9F"}}, {"\u00e4\u00df"}},
        QueryCase{{{"arg", Repeated("%C3%A4", 126)}}, {Repeated("\u00e4", 126)}},
        QueryCase{{{"arg", Repeated("%C3%A4", 127)}}, {Repeated("\u00e4", 127)}},
        QueryCase{{{"arg", "5%E2%82%AC"}}, {"5\u20ac"}}, QueryCase{{{"arg", "%E4"}}, {"\xe4"}},
        // Parameters that other sites add to a link are no options.
        QueryCase{
            {{"fbclid", "IwAR0x"}, {"date", "1995-03-05"}, {"utm_source", "news"}, {"arg", "1996"}},
            {"--date=1995-03-05", "1996"}}));

// What other sites add to a link, and names the page does not know: each
// ignored with a note that names it, the rest of the query taken.
TEST(Query, OtherParametersAreIgnoredWithANote) {
  for (const std::string name :
       {"fbclid", "utm_source", "utm_medium", "gclid", "Date", "args", "arg%00", ""}) {
    const web::QueryResult read = web::ParseQuery(
        {{"date", "1995-03-05"}, {name, "1%002"}, {"arg", "1996"}, {"utm_campaign", "x"}});
    ASSERT_TRUE(read.parsed.ok()) << name << ": " << read.parsed.error;
    EXPECT_EQ(read.parsed.options.command_tail, "1996") << name;
    ASSERT_TRUE(read.parsed.options.date) << name;
    ASSERT_EQ(read.notes.size(), 2u) << name;
    EXPECT_NE(read.notes[0].find("parameter " + host::Quoted(web::DecodeQueryComponent(name))),
              std::string::npos)
        << read.notes[0];
    EXPECT_NE(read.notes[1].find("'utm_campaign'"), std::string::npos) << read.notes[1];
  }
  EXPECT_TRUE(web::ParseQuery({{"date", "1995-03-05"}, {"arg", "96"}}).notes.empty());
}

// The command line's other host options mean something the page cannot do:
// an error that names them, and nothing else is parsed.
TEST(Query, HostOptionsThePageDoesNotTakeAreNamed) {
  for (const std::string name :
       {"key", "headless", "screenshot", "dump-screen", "max-time", "scale", "hold", "help"}) {
    const host::ParseResult page =
        web::ParseQuery({{"date", "1995-03-05"}, {name, "1"}, {"arg", "1996"}}).parsed;
    EXPECT_FALSE(page.ok()) << name;
    EXPECT_EQ(page.error, "the page does not take the option " + host::Quoted(name) +
                              " of the command line; its address takes date, time, "
                              "startup-mode and arg");
    EXPECT_TRUE(page.options.program_args.empty());
  }
}

// A C string ends at a NUL: a value holding one is refused, not cut there.
TEST(Query, AValueWithANulIsRefused) {
  struct Case {
    web::QueryParameter parameter;
    std::string shown;  // the value as the message shows it
  };
  const Case cases[] = {
      {{"date", "1995-03-05%00garbage"}, "'1995-03-05\\x00garbage'"},
      {{"arg", "19%0096"}, "'19\\x0096'"},
      {{"arg", "%00"}, "'\\x00'"},
      {{"time", "09:04%00"}, "'09:04\\x00'"},
      {{"startup-mode", "3%00"}, "'3\\x00'"},
  };
  for (const Case& c : cases) {
    const std::string name = c.parameter.name;
    const host::ParseResult page = web::ParseQuery({{"arg", "1996"}, c.parameter}).parsed;
    EXPECT_EQ(page.error, "the value " + c.shown + " of the parameter '" + name +
                              "' holds a NUL character (%00), which no command line can carry");
    // What comes before the NUL alone is good: the NUL is what is refused.
    web::QueryParameter cut = c.parameter;
    cut.value = cut.value.substr(0, cut.value.find("%00"));
    EXPECT_TRUE(web::ParseQuery({{"arg", "1996"}, cut}).parsed.ok()) << name;
  }
}

TEST(Query, DecodeQueryComponent) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},     {"a+b", "a b"},         {"%41%62", "Ab"},       {"%7e%7E", "~~"},
      {"%", "%"},   {"%4", "%4"},           {"%4g1", "%4g1"},       {"100%%41", "100%A"},
      {"%2B", "+"}, {"%C3%A4", "\xC3\xA4"}, {"a%00b", {"a\0b", 3}}, {"%25%32%30", "%20"},
  };
  for (const auto& [text, decoded] : cases) {
    EXPECT_EQ(web::DecodeQueryComponent(text), decoded) << text;
  }
}

}  // namespace
