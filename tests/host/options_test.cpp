// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::Options;
using host::ParseOptions;
using Args = std::vector<std::string>;

// Checks the host's command line parser, which sorts a list of arguments into typed options and
// the program's own command tail, or gives a one-line error. Tests whose input must be accepted
// mostly go through the Parse helper and look at the resulting Options. Those about refusals call
// ParseOptions directly, because they need the error text. The cases run from defaults and
// accepted spellings, through the split between host and program arguments, to bad values, exact
// messages, the length limit and the single value parsers. Each parse starts from its own argument
// list, so the order of the tests does not matter.
Options Parse(const Args& args) {
  const host::ParseResult r = ParseOptions(args);
  // An ASSERT cannot be used in a function that returns a value, so a failed parse is recorded
  // here and the caller still goes on with the options it gets.
  EXPECT_TRUE(r.ok()) << r.error;
  return r.options;
}

TEST(Options, DefaultsWithoutArguments) {
  const Options o = Parse({});
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.date);
  EXPECT_FALSE(o.time);
  EXPECT_TRUE(o.keys.empty());
  EXPECT_TRUE(o.screenshots.empty());
  EXPECT_FALSE(o.dump_screen);
  // A new default has to be changed here too: mode 3, and 600000 ms, which is ten minutes.
  EXPECT_EQ(o.startup_mode, 3);
  EXPECT_EQ(o.max_time_ms, 600000u);
  EXPECT_FALSE(o.scale);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
  EXPECT_EQ(o.command_tail, "");
}

TEST(Options, EveryOptionInBothForms) {
  const Args joined = {"--headless",         "--date=1996-02-29",    "--time=23:59:58",
                       "--key=100:Enter",    "--screenshot=5:a.png", "--dump-screen=d.bin",
                       "--startup-mode=259", "--max-time=1234",      "--scale=3",
                       "--fullscreen"};
  const Args split = {
      "--headless", "--date",       "1996-02-29", "--time",        "23:59:58", "--key",
      "100:Enter",  "--screenshot", "5:a.png",    "--dump-screen", "d.bin",    "--startup-mode",
      "259",        "--max-time",   "1234",       "--scale",       "3",        "--fullscreen"};
  // Both spellings must give identical results, so one set of checks serves the two lists. An
  // option added to one list belongs in the other as well.
  for (const Args& args : {joined, split}) {
    const Options o = Parse(args);
    EXPECT_TRUE(o.headless);
    ASSERT_TRUE(o.date);
    EXPECT_EQ(o.date->year, 1996);
    EXPECT_EQ(o.date->month, 2);
    EXPECT_EQ(o.date->day, 29);
    // Days of the week count from Sunday as 0, so Thursday is 4. The parser works this out, as the
    // argument gives just year, month and day.
    EXPECT_EQ(o.date->day_of_week, 4);  // a Thursday
    ASSERT_TRUE(o.time);
    EXPECT_EQ(o.time->hour, 23);
    EXPECT_EQ(o.time->minute, 59);
    EXPECT_EQ(o.time->second, 58);
    ASSERT_EQ(o.keys.size(), 1u);
    EXPECT_EQ(o.keys[0].ms, 100u);
    EXPECT_EQ(o.keys[0].key, (host::HostKey{false, 0x1C0D}));
    ASSERT_EQ(o.screenshots.size(), 1u);
    EXPECT_EQ(o.screenshots[0].ms, 5u);
    EXPECT_EQ(o.screenshots[0].path, "a.png");
    EXPECT_EQ(o.dump_screen, "d.bin");
    EXPECT_EQ(o.startup_mode, 259);
    EXPECT_EQ(o.max_time_ms, 1234u);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen);
    // An empty tail shows that in the split form each value was consumed by its option. A value
    // left over, such as 1234, would turn up here as an argument of the program.
    EXPECT_TRUE(o.command_tail.empty());
  }
}

// --terminal alone takes no value from what follows: that is the program's.
TEST(Options, TerminalWithAndWithoutItsWay) {
  using host::TerminalWay;
  struct Case {
    Args args;
    TerminalWay way;
    std::string tail;
  };
  // The way counts only when it is attached with an equals sign. So "--terminal kitty" stays at
  // kAuto and passes "kitty" on to the program, while "--terminal=sixel 96" selects kSixel and
  // leaves 96 as the tail.
  const Case cases[] = {
      {{"--terminal"}, TerminalWay::kAuto, ""},
      {{"--terminal", "1996"}, TerminalWay::kAuto, "1996"},
      {{"--terminal", "kitty"}, TerminalWay::kAuto, "kitty"},
      {{"--terminal=auto"}, TerminalWay::kAuto, ""},
      {{"--terminal=kitty"}, TerminalWay::kKitty, ""},
      {{"--terminal=sixel", "96"}, TerminalWay::kSixel, "96"},
      {{"--terminal=blocks"}, TerminalWay::kBlocks, ""},
      {{"--terminal=text"}, TerminalWay::kText, ""},
  };
  for (const Case& c : cases) {
    const Options o = Parse(c.args);
    EXPECT_TRUE(o.terminal) << c.args[0];
    EXPECT_EQ(o.terminal_way, c.way) << c.args[0];
    EXPECT_EQ(o.command_tail, c.tail) << c.args[0];
  }
  EXPECT_FALSE(Parse({}).terminal);
}

// The entries stay in command line order and are not sorted by time: the key at 300 ms remains
// ahead of the one at 100 ms, and the screenshot at 9 ahead of the one at 1. Mixing joined and
// split forms does not disturb this.
TEST(Options, RepeatableOptionsKeepTheirOrder) {
  const Options o = Parse(
      {"--key=300:a", "--key", "100:Ctrl-Break", "--screenshot=9:x:y.png", "--screenshot=1:b"});
  ASSERT_EQ(o.keys.size(), 2u);
  EXPECT_EQ(o.keys[0].ms, 300u);
  EXPECT_EQ(o.keys[0].key.code, 0x1E61);
  EXPECT_EQ(o.keys[1].ms, 100u);
  EXPECT_TRUE(o.keys[1].key.ctrl_break);
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].path, "x:y.png");  // only the first colon separates
  EXPECT_EQ(o.screenshots[1].path, "b");
}

TEST(Options, ProgramArgumentsFormTheCommandTail) {
  struct Case {
    Args args;
    std::string tail;
  };
  // Host options may stand between program arguments and are dropped from the tail, whose
  // remaining parts are joined by single spaces: 96 and extra become "96 extra". Arguments with a
  // single dash or a slash belong to the program. The first "--" is removed, but a second one is
  // plain data, hence "-- a".
  const Case cases[] = {
      {{"96"}, "96"},
      {{"1996", "x"}, "1996 x"},
      {{"--headless", "96", "--date=2000-01-01", "extra"}, "96 extra"},
      {{"--", "--headless", "--bogus"}, "--headless --bogus"},
      {{"-h", "/?", "-"}, "-h /? -"},
      {{"--headless", "--", "--", "a"}, "-- a"},
      {{"$7CC"}, "$7CC"},
  };
  for (const Case& c : cases) {
    const host::ParseResult r = ParseOptions(c.args);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.command_tail, c.tail);
  }
}

TEST(Options, AfterTheEndMarkerNothingIsAnOption) {
  const Options o = Parse({"--", "--help", "--version"});
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
  // program_args keeps the arguments apart, whereas command_tail holds them joined into one
  // string.
  EXPECT_EQ(o.program_args, (Args{"--help", "--version"}));
}

TEST(Options, GoodValues) {
  // These are mostly edges of what is allowed. The year 2000 is a leap year because it divides by
  // 400, the hour may have one digit, and seconds may be left out. Repeating a plain switch such
  // as --headless is harmless, unlike repeating --date or --scale.
  const Args cases[] = {
      {"--date=1980-01-01"},
      {"--date=2099-12-31"},
      {"--date=2000-02-29"},
      {"--time=0:00"},
      {"--time=9:04"},
      {"--time=00:00:00"},
      {"--time=23:59"},
      {"--key=0:Esc"},
      {"--key=999999999999:F12"},
      {"--startup-mode=0"},
      {"--startup-mode=1"},
      {"--startup-mode=2"},
      {"--startup-mode=7"},
      {"--startup-mode=18"},
      {"--startup-mode=19"},
      {"--max-time=1"},
      {"--scale=1"},
      {"--scale=16"},
      {"--help"},
      {"--version"},
      {"--headless", "--headless"},
  };
  for (const Args& args : cases) {
    const host::ParseResult r = ParseOptions(args);
    EXPECT_TRUE(r.ok()) << args[0] << ": " << r.error;
  }
}

// Every bad option or value gives an error that names the option.
TEST(Options, BadOptionsAndValues) {
  struct Case {
    Args args;
    std::string named;  // what the message must contain
  };
  // Names must match in full and in case, so --head and --Headless are unknown, and an unknown
  // option is quoted without its value. In the pairs that repeat an option each value is good by
  // itself, so it is the repetition that is refused, even when both values are equal, as with
  // --startup-mode=3.
  const Case cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"--bogus=1"}, "'--bogus'"},
      {{"--Headless"}, "'--Headless'"},
      {{"--head"}, "'--head'"},
      {{"--="}, "'--'"},
      {{"--headless=yes"}, "--headless"},
      {{"--fullscreen=1"}, "--fullscreen"},
      {{"--help=1"}, "--help"},
      {{"--version=x"}, "--version"},
      {{"--terminal="}, "--terminal"},
      {{"--terminal=ascii"}, "--terminal"},
      {{"--terminal=Kitty"}, "--terminal"},
      // --date
      {{"--date"}, "--date"},
      {{"--date="}, "--date"},
      {{"--date", ""}, "--date"},
      {{"--date", "--headless"}, "--date"},
      {{"--date=1995-3-5"}, "--date"},
      {{"--date=05.03.1995"}, "--date"},
      {{"--date=1979-12-31"}, "--date"},
      {{"--date=2100-01-01"}, "--date"},
      {{"--date=1995-13-01"}, "--date"},
      {{"--date=1995-00-10"}, "--date"},
      {{"--date=1995-02-29"}, "--date"},
      {{"--date=1900-02-29"}, "--date"},
      {{"--date=1995-04-31"}, "--date"},
      {{"--date=1995-01-00"}, "--date"},
      {{"--date=1995-01-01x"}, "--date"},
      {{"--date=+995-01-01"}, "--date"},
      {{"--date=1995-01-01", "--date=1995-01-02"}, "--date"},
      // --time
      {{"--time"}, "--time"},
      {{"--time="}, "--time"},
      {{"--time=24:00"}, "--time"},
      {{"--time=12:60"}, "--time"},
      {{"--time=12:00:60"}, "--time"},
      {{"--time=12"}, "--time"},
      {{"--time=12:5"}, "--time"},
      {{"--time=123:00"}, "--time"},
      {{"--time=:30"}, "--time"},
      {{"--time=12:00:"}, "--time"},
      {{"--time=12-00"}, "--time"},
      {{"--time=12:00", "--time=13:00"}, "--time"},
      // --key
      {{"--key"}, "--key"},
      {{"--key="}, "--key"},
      {{"--key=100"}, "--key"},
      {{"--key=100:"}, "--key"},
      {{"--key=:Esc"}, "--key"},
      {{"--key=x:Esc"}, "--key"},
      {{"--key=-1:Esc"}, "--key"},
      {{"--key=100:Escape"}, "--key"},
      {{"--key=100:esc"}, "--key"},
      {{"--key=100:Ctrl-c"}, "--key"},
      {{"--key=1000000000000:Esc"}, "--key"},
      // --screenshot
      {{"--screenshot"}, "--screenshot"},
      {{"--screenshot="}, "--screenshot"},
      {{"--screenshot=a.png"}, "--screenshot"},
      {{"--screenshot=100:"}, "--screenshot"},
      {{"--screenshot=1.5:a.png"}, "--screenshot"},
      // --dump-screen
      {{"--dump-screen"}, "--dump-screen"},
      {{"--dump-screen="}, "--dump-screen"},
      {{"--dump-screen=a", "--dump-screen=b"}, "--dump-screen"},
      // --startup-mode
      {{"--startup-mode"}, "--startup-mode"},
      {{"--startup-mode="}, "--startup-mode"},
      {{"--startup-mode=4"}, "--startup-mode"},
      {{"--startup-mode=13"}, "--startup-mode"},
      {{"--startup-mode=0x13"}, "--startup-mode"},
      {{"--startup-mode=260"}, "--startup-mode"},
      {{"--startup-mode=-3"}, "--startup-mode"},
      {{"--startup-mode=3", "--startup-mode=3"}, "--startup-mode"},
      // --max-time
      {{"--max-time"}, "--max-time"},
      {{"--max-time="}, "--max-time"},
      {{"--max-time=0"}, "--max-time"},
      {{"--max-time=1s"}, "--max-time"},
      {{"--max-time=99999999999999999999"}, "--max-time"},
      {{"--max-time=5", "--max-time=6"}, "--max-time"},
      // --scale
      {{"--scale"}, "--scale"},
      {{"--scale="}, "--scale"},
      {{"--scale=0"}, "--scale"},
      {{"--scale=17"}, "--scale"},
      {{"--scale=2x"}, "--scale"},
      {{"--scale=1", "--scale=2"}, "--scale"},
  };
  for (const Case& c : cases) {
    const host::ParseResult r = ParseOptions(c.args);
    std::string shown;
    // The brackets make an empty argument visible: "--date" followed by an empty string prints as
    // [--date][].
    for (const std::string& a : c.args) shown += "[" + a + "]";
    // The error text means something only after a refusal, so the test stops here if the parse
    // succeeded.
    ASSERT_FALSE(r.ok()) << shown;
    EXPECT_NE(r.error.find(c.named), std::string::npos) << shown << " gave: " << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
  }
}

// An argument is quoted in the message, so a raw line feed would break it into two lines. Line
// feed, carriage return and tab get their short escapes, and other control bytes such as 0x1B and
// 0x7F appear in hexadecimal. The bytes 0xC3 0xA4, a UTF-8 letter, pass through unchanged.
TEST(Options, ControlCharactersInAMessageAreSpelledOut) {
  EXPECT_EQ(ParseOptions({"--bo\ngus"}).error, "unknown option '--bo\\ngus'");
  EXPECT_EQ(ParseOptions({"--date=1995-03-05\r"}).error,
            "invalid value '1995-03-05\\r' for option '--date': expected YYYY-MM-DD, a date "
            "from 1980-01-01 to 2099-12-31");
  const host::ParseResult r = ParseOptions({std::string("--key=1:\t\x1B\x7F\xC3\xA4")});
  EXPECT_NE(r.error.find("'1:\\t\\x1B\\x7F\xC3\xA4'"), std::string::npos) << r.error;
}

// The message says what is wrong: the time, the key name, the range.
TEST(Options, MessagesNameWhatIsWrong) {
  struct Case {
    std::string arg, message;
  };
  // Each kind of mistake has its own wording. Digits alone that exceed the limit are "too large",
  // while 1s is not a number at all and gets the expected form instead. Zero for --max-time is a
  // proper number but lies below the minimum of 1, so its message states the range.
  const Case cases[] = {
      {"--key=99999999999999999999:Enter",
       "invalid value '99999999999999999999:Enter' for option '--key': the time "
       "99999999999999999999 is too large: at most 999999999999 milliseconds"},
      {"--key=1000:Return",
       "invalid value '1000:Return' for option '--key': unknown key name 'Return' (the names are "
       "listed by --help)"},
      {"--key=1s:Enter",
       "invalid value '1s:Enter' for option '--key': expected milliseconds, a whole number from 0 "
       "to 999999999999"},
      {"--key=Enter", "invalid value 'Enter' for option '--key': expected MS:NAME"},
      {"--screenshot=1000000000000:a.png",
       "invalid value '1000000000000:a.png' for option '--screenshot': the time 1000000000000 is "
       "too large: at most 999999999999 milliseconds"},
      {"--max-time=10000000000000",
       "invalid value '10000000000000' for option '--max-time': the time 10000000000000 is too "
       "large: at most 999999999999 milliseconds"},
      {"--max-time=0",
       "invalid value '0' for option '--max-time': expected milliseconds from 1 to 999999999999"},
  };
  // The whole message is compared, so any change of wording in the parser must be repeated in the
  // table.
  for (const Case& c : cases) EXPECT_EQ(ParseOptions({c.arg}).error, c.message) << c.arg;
  // Leading zeros do not make a time too large.
  const host::ParseResult r = ParseOptions({"--key=00000000000000001000:Enter"});
  // The padded number has more digits than the largest allowed time, yet its value is just 1000. A
  // check on length alone would refuse it.
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.keys.at(0).ms, 1000u);
}

// DOS keeps the tail in 128 bytes together with a length byte and a closing carriage return, which
// leaves 126 characters. The joining space counts too: 63 + 1 + 63 is 127, one too many.
TEST(Options, CommandTailLongerThanDosAllowsIsRefused) {
  EXPECT_TRUE(ParseOptions({std::string(126, 'x')}).ok());
  EXPECT_FALSE(ParseOptions({std::string(127, 'x')}).ok());
  EXPECT_FALSE(ParseOptions({std::string(63, 'x'), std::string(63, 'y')}).ok());
}

TEST(Options, ValueParsers) {
  EXPECT_EQ(host::ParseMilliseconds("0"), 0u);
  // Leading zeros do not select octal; the digits are read as decimal.
  EXPECT_EQ(host::ParseMilliseconds("007"), 7u);
  EXPECT_FALSE(host::ParseMilliseconds(""));
  EXPECT_FALSE(host::ParseMilliseconds(" 1"));
  const auto t = host::ParseTime("7:08:09");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->hour, 7);
  EXPECT_EQ(t->minute, 8);
  EXPECT_EQ(t->second, 9);
  // The argument has no field for hundredths, so they must come out as zero.
  EXPECT_EQ(t->hundredths, 0);
  const auto d = host::ParseDate("1995-03-05");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->day_of_week, 0);  // a Sunday
}

}  // namespace
