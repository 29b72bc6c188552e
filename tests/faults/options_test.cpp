// SPDX-License-Identifier: GPL-2.0-or-later
// Every host option with a malformed, empty, out-of-range or repeated value,
// a missing value, a value on a flag, and unknown options: the parser gives
// one line naming the option, and the real binaries print that line and the
// usage hint on stderr, run nothing and end with exit code 2.
#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/faults/process.h"

namespace {

using faults::kTika;
using faults::kUmzug;
using faults::ProcessResult;
using faults::RunProcess;

// Checks the option parser twice over from one table of bad command lines. Each row goes straight
// to host::ParseOptions, then to both real binaries, whose stderr must equal the text built from
// the parser's own error. The wording of the messages is therefore not fixed here, only the option
// name in them and their shape. The tests at the end cover the accepted side: repeatable options,
// repeated flags and the outermost valid values.
struct BadCase {
  // Holds neither a program name nor --headless; the test on the binaries puts both in front.
  std::vector<std::string> args;
  // The quotes keep the match exact: '--head' is not found in a message that quotes '--headless'.
  // The row with a line break inside the name gives just --bo, since the raw break may not appear
  // in the message.
  std::string names;  // the option the message must name, as quoted in it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// The brackets show where each argument ends: a --time followed by --headless prints as [--time]
// [--headless].
void PrintTo(const BadCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << "[" << a << "] ";
}

// A row should be wrong for one reason. In the repeated rows each value is valid alone, as with
// 09:04 and 09:05, so that only the repetition can be refused. 1995-02-29 has the right form and
// fails because 1995 is no leap year.
const std::vector<BadCase>& BadCases() {
  // Built on the first call, which comes from the suite's instantiation during static
  // initialization; a namespace-level table would depend on the order of definitions.
  static const std::vector<BadCase> cases = {
      // --date: empty, malformed, out of range, impossible, repeated
      {{"--date="}, "'--date'"},
      {{"--date=1995-3-5"}, "'--date'"},
      {{"--date=19950305"}, "'--date'"},
      {{"--date=1995/03/05"}, "'--date'"},
      {{"--date=abcd-ef-gh"}, "'--date'"},
      {{"--date=1995-03-05x"}, "'--date'"},
      {{"--date=1979-12-31"}, "'--date'"},
      {{"--date=2100-01-01"}, "'--date'"},
      {{"--date=1995-00-10"}, "'--date'"},
      {{"--date=1995-13-01"}, "'--date'"},
      {{"--date=1995-04-31"}, "'--date'"},
      {{"--date=1995-02-29"}, "'--date'"},
      {{"--date=2100-02-29"}, "'--date'"},
      {{"--date=1995-03-05", "--date=1995-03-06"}, "'--date'"},
      // --time
      {{"--time="}, "'--time'"},
      {{"--time=12"}, "'--time'"},
      {{"--time=12:0"}, "'--time'"},
      {{"--time=:30"}, "'--time'"},
      {{"--time=123:00"}, "'--time'"},
      {{"--time=24:00"}, "'--time'"},
      {{"--time=23:60"}, "'--time'"},
      {{"--time=23:59:60"}, "'--time'"},
      {{"--time=-1:00"}, "'--time'"},
      {{"--time=12:00:00:00"}, "'--time'"},
      {{"--time=12.00"}, "'--time'"},
      {{"--time=09:04", "--time=09:05"}, "'--time'"},
      // --key (repeatable)
      {{"--key="}, "'--key'"},
      {{"--key=100"}, "'--key'"},
      {{"--key=100:"}, "'--key'"},
      {{"--key=:Enter"}, "'--key'"},
      {{"--key=-5:Enter"}, "'--key'"},
      {{"--key=1e3:Enter"}, "'--key'"},
      {{"--key=1000000000000:Enter"}, "'--key'"},
      {{"--key=100:enter"}, "'--key'"},
      {{"--key=100:Ctrl-Breakx"}, "'--key'"},
      {{"--key=100:F13"}, "'--key'"},
      {{"--key=100:Ctrl-1"}, "'--key'"},
      // --screenshot (repeatable)
      {{"--screenshot="}, "'--screenshot'"},
      {{"--screenshot=100"}, "'--screenshot'"},
      {{"--screenshot=100:"}, "'--screenshot'"},
      {{"--screenshot=x:a.png"}, "'--screenshot'"},
      {{"--screenshot=1000000000000:a.png"}, "'--screenshot'"},
      // --dump-screen
      {{"--dump-screen="}, "'--dump-screen'"},
      {{"--dump-screen=a.txt", "--dump-screen=b.txt"}, "'--dump-screen'"},
      // --startup-mode
      {{"--startup-mode="}, "'--startup-mode'"},
      {{"--startup-mode=4"}, "'--startup-mode'"},
      {{"--startup-mode=256"}, "'--startup-mode'"},
      {{"--startup-mode=260"}, "'--startup-mode'"},
      {{"--startup-mode=-1"}, "'--startup-mode'"},
      {{"--startup-mode=3a"}, "'--startup-mode'"},
      {{"--startup-mode=0x13"}, "'--startup-mode'"},
      {{"--startup-mode=3", "--startup-mode=3"}, "'--startup-mode'"},
      // --max-time
      {{"--max-time="}, "'--max-time'"},
      {{"--max-time=0"}, "'--max-time'"},
      {{"--max-time=-1"}, "'--max-time'"},
      {{"--max-time=1000000000000"}, "'--max-time'"},
      {{"--max-time=1e3"}, "'--max-time'"},
      {{"--max-time=10", "--max-time=20"}, "'--max-time'"},
      // --scale
      {{"--scale="}, "'--scale'"},
      {{"--scale=0"}, "'--scale'"},
      {{"--scale=17"}, "'--scale'"},
      {{"--scale=-1"}, "'--scale'"},
      {{"--scale=2x"}, "'--scale'"},
      {{"--scale=1", "--scale=2"}, "'--scale'"},
      // a value missing at the end, or followed by another option
      {{"--date"}, "'--date'"},
      {{"--time", "--headless"}, "'--time'"},
      {{"--key"}, "'--key'"},
      {{"--screenshot"}, "'--screenshot'"},
      {{"--dump-screen"}, "'--dump-screen'"},
      {{"--startup-mode"}, "'--startup-mode'"},
      {{"--max-time"}, "'--max-time'"},
      {{"--scale"}, "'--scale'"},
      // flags take no value
      {{"--headless=1"}, "'--headless'"},
      {{"--headless="}, "'--headless'"},
      {{"--fullscreen=yes"}, "'--fullscreen'"},
      {{"--help=1"}, "'--help'"},
      {{"--version=1"}, "'--version'"},
      // unknown options, names are case-sensitive
      {{"--bogus"}, "'--bogus'"},
      {{"--bogus=1"}, "'--bogus'"},
      {{"--Date=1995-03-05"}, "'--Date'"},
      {{"--head"}, "'--head'"},
      // bytes above 7Fh in a value
      {{"--date=1995-03-0\xe4"}, "'--date'"},
      {{"--key=100:\xc4"}, "'--key'"},
      // a line break inside a value must not break the message into two lines
      {{"--date=1995-03-05\n"}, "'--date'"},
      {{"--key=100:Enter\nEsc"}, "'--key'"},
      {{"--bo\ngus"}, "--bo"},
  };
  return cases;
}

// Has no state of its own; every TEST_P on it runs once per row, so a new row is tested in the
// parser and in the binaries.
class BadOption : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOption, ParserNamesTheOptionInOneLine) {
  const host::ParseResult r = host::ParseOptions(GetParam().args);
  // Stops here on success, because the checks below need an error text.
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find(GetParam().names), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find('\r'), std::string::npos) << r.error;
}

TEST_P(BadOption, BinariesReportItAndRunNothing) {
  for (const std::string& binary : {kTika, kUmzug}) {
    // The row goes after --headless, so that an option without its value stays last: --date
    // becomes "--headless --date" and still has nothing behind it.
    std::vector<std::string> args = {binary, "--headless"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const ProcessResult r = faults::RunArgs(args);
    ASSERT_TRUE(r.started) << binary;
    const std::string program = binary == kTika ? "tika" : "umzug";
    // A binary that could not be executed also counts as started, but ends with 127 and fails
    // here.
    EXPECT_TRUE(r.exited && r.exit_code == 2) << binary << ": exit code " << r.exit_code;
    // A run that reaches its end echoes its text screen to stdout, so any output means that the
    // options were accepted.
    EXPECT_TRUE(r.out.empty()) << "something ran: " << r.out;
    // Parses exactly what the binary got, --headless included, leaving out only args[0].
    const host::ParseResult parsed =
        host::ParseOptions(std::vector<std::string>(args.begin() + 1, args.end()));
    // For tika the whole of stderr is "tika: ", the error, a line end and "Try 'tika --help'."
    // with its line end; any extra output fails the comparison.
    EXPECT_EQ(r.err, program + ": " + parsed.error + "\nTry '" + program + " --help'.\n");
    // Not covered by the comparison above: a line break inside the error would be on both sides
    // there, but makes the count 3 here.
    EXPECT_EQ(faults::LineCount(r.err), 2) << r.err;
  }
}

// Rows are numbered by position in the test names, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Faults, BadOption, ::testing::ValuesIn(BadCases()));

// Repeating a repeatable option or a flag is no error.
TEST(RepeatedOption, KeysAndScreenshotsAccumulateInOrder) {
  // The later key comes first and both screenshots share one time, so sorting by time or dropping
  // equal times would be noticed.
  const host::ParseResult r = host::ParseOptions(
      {"--key=300:Esc", "--key=100:Enter", "--screenshot=5:a.png", "--screenshot=5:b.png"});
  ASSERT_TRUE(r.ok()) << r.error;
  // Must be an ASSERT: the indexing below is undefined if an entry is missing.
  ASSERT_EQ(r.options.keys.size(), 2u);
  EXPECT_EQ(r.options.keys[0].ms, 300u);
  EXPECT_EQ(r.options.keys[1].ms, 100u);
  ASSERT_EQ(r.options.screenshots.size(), 2u);
  EXPECT_EQ(r.options.screenshots[1].path, "b.png");
}

TEST(RepeatedOption, FlagsMayBeRepeated) {
  // Unlike options with a value, where even two equal ones are refused, as in the row with
  // --startup-mode=3 twice.
  const host::ParseResult r =
      host::ParseOptions({"--headless", "--headless", "--fullscreen", "--fullscreen"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.options.headless);
  EXPECT_TRUE(r.options.fullscreen);
}

// The largest values that are still accepted.
TEST(OptionLimits, EdgesOfTheRanges) {
  // Most values here have a refused neighbour in BadCases: 2099-12-31 and 2100-01-01, scale 16 and
  // 17, startup mode 259 and 260, 999999999999 and 1000000000000. Moving a limit means changing
  // both places.
  const host::ParseResult r =
      host::ParseOptions({"--date=2099-12-31", "--time=23:59:59", "--max-time=999999999999",
                          "--scale=16", "--key=999999999999:Ctrl-Break", "--startup-mode=259"});
  ASSERT_TRUE(r.ok()) << r.error;
  // Far above 4294967295, so a value cut to 32 bits on its way would fail.
  EXPECT_EQ(r.options.max_time_ms, 999'999'999'999u);
  EXPECT_EQ(r.options.scale, 16);
  EXPECT_TRUE(r.options.keys.at(0).key.ctrl_break);
  // The lower ends, next to the refused 1979-12-31, --max-time=0 and --scale=0. The time also
  // shows that a one-digit hour and missing seconds are accepted.
  const host::ParseResult low =
      host::ParseOptions({"--date=1980-01-01", "--time=0:00", "--max-time=1", "--scale=1"});
  ASSERT_TRUE(low.ok()) << low.error;
  // The weekday is not in the option's text, so the parser has to work it out from the date.
  EXPECT_EQ(low.options.date->day_of_week, 2);  // a Tuesday
}

}  // namespace
