// SPDX-License-Identifier: GPL-2.0-or-later
// The page's query against the command line it stands for: the same options,
// the same errors.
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
  const host::ParseResult page = web::ParseQuery(GetParam().query);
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

INSTANTIATE_TEST_SUITE_P(
    Query, QueryMatchesCommandLine,
    testing::Values(QueryCase{{}, {}},
                    QueryCase{{{"date", "1995-03-05"}, {"time", "09:04"}, {"arg", "1996"}},
                              {"--date=1995-03-05", "--time=09:04", "1996"}},
                    QueryCase{{{"arg", "96"}, {"startup-mode", "19"}, {"arg", "x y"}},
                              {"--startup-mode=19", "96", "x y"}},
                    // Arguments that look like options are the program's, as after "--".
                    QueryCase{{{"arg", "--date=2000-01-01"}, {"arg", "--"}},
                              {"--", "--date=2000-01-01", "--"}},
                    QueryCase{{{"date", "1995-13-01"}}, {"--date=1995-13-01"}},
                    QueryCase{{{"date", "2100-01-01"}}, {"--date=2100-01-01"}},
                    QueryCase{{{"time", "24:00"}}, {"--time=24:00"}},
                    QueryCase{{{"time", ""}}, {"--time="}},
                    QueryCase{{{"startup-mode", "4"}}, {"--startup-mode=4"}},
                    QueryCase{{{"startup-mode", "259"}}, {"--startup-mode=259"}},
                    QueryCase{{{"date", "1995-03-05"}, {"date", "1995-03-05"}},
                              {"--date=1995-03-05", "--date=1995-03-05"}},
                    QueryCase{{{"time", "12:00\n"}}, {"--time=12:00\n"}},
                    QueryCase{{{"arg", kLong}}, {"--", kLong}}));

// Parameters the page does not take, host options of the command line among
// them, are an error that names them; nothing else is parsed.
TEST(Query, UnknownParameterIsNamed) {
  for (const std::string name : {"key", "headless", "screenshot", "Date", "args", ""}) {
    const host::ParseResult page =
        web::ParseQuery({{"date", "1995-03-05"}, {name, "1"}, {"arg", "1996"}});
    EXPECT_FALSE(page.ok()) << name;
    EXPECT_NE(page.error.find("parameter " + host::Quoted(name)), std::string::npos) << page.error;
    EXPECT_TRUE(page.options.program_args.empty());
  }
}

}  // namespace
