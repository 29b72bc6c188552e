// SPDX-License-Identifier: GPL-2.0-or-later
// Odd arguments and unusable paths, on the real binaries run headless:
// bytes above 7Fh, characters beyond code page 437, an empty argument, a
// 10,000-character argument, and screenshot or dump paths that cannot be
// written (reported before anything runs).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/faults/process.h"

namespace {

using faults::kTika;
using faults::kUmzug;
using faults::ProcessResult;
using faults::RunProcess;

// What tika shows when its first argument is no usable year. That is ordinary program output with
// exit code 0, unlike the refusals with exit code 2 further down, which come before the program
// runs.
const std::string kRejected = "Jahr liegt nicht zwischen 1901 und 2099 !!!!";
const std::string kBoxTitle = "*** TIKA ***";
const std::string kNotice = "Beachten Sie bitte die neue Anschrift";

// The date is fixed so that the result does not depend on the host's clock, and the scripted Enter
// ends the program without a user. These options go in front of the test's own arguments because a
// "--" among those ends the options.
ProcessResult Tika(std::vector<std::string> args) {
  args.insert(args.begin(), {kTika, "--headless", "--date=1995-03-05", "--key=4000:Enter"});
  return faults::RunArgs(args);
}

// Needs no date, since umzug never reads it; the scripted Enter ends the marquee.
ProcessResult Umzug(std::vector<std::string> args) {
  args.insert(args.begin(), {kUmzug, "--headless", "--key=200:Enter"});
  return faults::RunArgs(args);
}

// True for anything stat can reach, folders included; every failure of stat counts as not there.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The process id keeps test processes that run side by side from using each other's files.
// TempDir() ends with a separator, so the name can follow directly.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "tu_faults_" + std::to_string(getpid()) + "_" + name;
}

// ---- Bytes above 7Fh ------------------------------------------------------------

TEST(HighBytes, AsTheYearTheyFailTheConversion) {
  // None of these is valid UTF-8, yet they are passed on to the program instead of being refused
  // as characters outside the code page. "1996\xff" starts with a good year, so a conversion that
  // stopped at the first odd byte would wrongly accept it.
  for (const std::string arg : {"\xe4\xf6\xfc", "1996\xff", "\x80", "$7C\xc3"}) {
    const ProcessResult r = Tika({arg});
    EXPECT_TRUE(r.exited && r.exit_code == 0) << "exit code " << r.exit_code;
    EXPECT_NE(r.out.find(kRejected), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
}

TEST(HighBytes, OnlyTheFirstArgumentCounts) {
  // The second argument is one that fails as a year in the test above; behind a good first
  // argument it must change nothing.
  const ProcessResult r = Tika({"1996", "\xe4\xf6\xfc"});
  EXPECT_TRUE(r.exited && r.exit_code == 0);
  EXPECT_EQ(r.out.find(kRejected), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(kBoxTitle), std::string::npos) << r.out;
}

TEST(HighBytes, UmzugIgnoresThem) {
  const ProcessResult r = Umzug({"\xe4\xf6\xfc", "\xff"});
  EXPECT_TRUE(r.exited && r.exit_code == 0);
  EXPECT_NE(r.out.find(kNotice), std::string::npos) << r.out;
}

// ---- Empty arguments -------------------------------------------------------------

// An empty argument adds nothing to the DOS command line but its separator:
// alone it is no argument at all (today's year), before a year the year counts.
TEST(EmptyArgument, AloneItIsNoArgument) {
  // If the empty argument counted as the year, its conversion would fail and the rejection would
  // be shown.
  const ProcessResult r = Tika({""});
  EXPECT_TRUE(r.exited && r.exit_code == 0);
  EXPECT_EQ(r.out.find(kRejected), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(kBoxTitle), std::string::npos) << r.out;
}

TEST(EmptyArgument, BeforeTheYear) {
  const ProcessResult shown = Tika({"", "", "96"});
  EXPECT_TRUE(shown.exited && shown.exit_code == 0);
  EXPECT_NE(shown.out.find(kBoxTitle), std::string::npos) << shown.out;
  // The first half would also pass if the year were ignored and today's used instead. 2100 lies
  // just above the accepted range, so its rejection proves that the argument after the empty one
  // is read.
  const ProcessResult rejected = Tika({"", "2100"});
  EXPECT_TRUE(rejected.exited && rejected.exit_code == 0);
  EXPECT_NE(rejected.out.find(kRejected), std::string::npos) << rejected.out;
}

TEST(EmptyArgument, AfterTheEndOfOptions) {
  // Without the "--" in front, "--x" would be taken for an unknown option and end with exit code
  // 2; here it reaches the program, and the exit code is 0.
  const ProcessResult r = Tika({"--", "", "--x"});
  EXPECT_TRUE(r.exited && r.exit_code == 0);
  // "--x" is the program's first argument and does not convert.
  EXPECT_NE(r.out.find(kRejected), std::string::npos) << r.out;
}

// ---- Long arguments ----------------------------------------------------------------

TEST(LongArgument, TheCommandLineHasRoomFor126Characters) {
  const ProcessResult fits = Tika({"1996", std::string(121, 'x')});  // 4 + 1 + 121
  EXPECT_TRUE(fits.exited && fits.exit_code == 0) << fits.err;
  // One more than fits: 4 + 1 + 122 = 127, where the 1 is the separator between the arguments.
  const ProcessResult over = Tika({"1996", std::string(122, 'x')});
  EXPECT_TRUE(over.exited && over.exit_code == 2);
  EXPECT_EQ(faults::FirstLine(over.err),
            "tika: the program's command line has 127 characters; DOS allows at most 126");
  // Empty output shows that the command line was refused before the program put anything on the
  // screen.
  EXPECT_TRUE(over.out.empty());
}

// The limit counts the characters the program reads, one byte each in code
// page 437, not their UTF-8 bytes.
TEST(LongArgument, TheLimitCountsCodePage437Characters) {
  std::string umlauts;
  for (int i = 0; i < 122; ++i) umlauts += "\u00e4";
  // Each umlaut is two bytes of UTF-8, so the cut at 121 * 2 falls between characters. Counted in
  // bytes this line would be 4 + 1 + 242 = 247 long and would be refused.
  const ProcessResult fits = Tika({"1996", umlauts.substr(0, 121 * 2)});  // 4 + 1 + 121
  EXPECT_TRUE(fits.exited && fits.exit_code == 0) << fits.err;
  EXPECT_NE(fits.out.find(kBoxTitle), std::string::npos) << fits.out;
  const ProcessResult over = Tika({"1996", umlauts});
  EXPECT_TRUE(over.exited && over.exit_code == 2);
  EXPECT_EQ(faults::FirstLine(over.err),
            "tika: the program's command line has 127 characters; DOS allows at most 126");
  EXPECT_TRUE(over.out.empty());
  // 126 umlauts and box-drawing characters, 252 and 378 bytes of UTF-8.
  for (const std::string one : {"\u00e4", "\u2550"}) {
    std::string arg;
    for (int i = 0; i < 126; ++i) arg += one;
    // umzug needs no year in front, so this argument alone may fill all 126 places.
    const ProcessResult r = Umzug({arg});
    EXPECT_TRUE(r.exited && r.exit_code == 0) << r.err;
    EXPECT_NE(r.out.find(kNotice), std::string::npos) << r.out;
  }
}

// One line naming the character, the usage hint, nothing started.
TEST(HighBytes, ACharacterThatCodePage437LacksIsRefused) {
  // shown is the form in which the message names the character, quoted and with its code point.
  // The second argument has two characters that code page 437 lacks, the first and the last; only
  // the first is named.
  const struct {
    std::string arg;
    std::string shown;
  } cases[] = {{"5\u20ac", "'\u20ac' (U+20AC)"}, {"\u0142\u00f3d\u017a", "'\u0142' (U+0142)"}};
  for (const auto& c : cases) {
    for (const bool tika : {true, false}) {
      // tika gets a good year first, so the character sits in an argument the program itself would
      // ignore. It is refused all the same, because the whole command line has to be converted.
      const ProcessResult r = tika ? Tika({"1996", c.arg}) : Umzug({c.arg});
      const std::string name = tika ? "tika" : "umzug";
      EXPECT_TRUE(r.exited && r.exit_code == 2) << name;
      EXPECT_EQ(faults::FirstLine(r.err), name + ": the character " + c.shown +
                                              " in the program's argument '" + c.arg +
                                              "' is not in code page 437, the character set of "
                                              "the DOS command line");
      // Two lines: the message and the usage hint.
      EXPECT_EQ(faults::LineCount(r.err), 2);
      EXPECT_TRUE(r.out.empty());
    }
  }
}

TEST(LongArgument, TenThousandCharactersAsTheProgramsArgument) {
  for (const bool tika : {true, false}) {
    const std::string arg(10'000, '7');
    // A single argument has no separator to count, so the message gives exactly 10000.
    const ProcessResult r = tika ? Tika({arg}) : Umzug({arg});
    const std::string name = tika ? "tika" : "umzug";
    EXPECT_TRUE(r.exited && r.exit_code == 2) << name;
    EXPECT_EQ(faults::FirstLine(r.err),
              name + ": the program's command line has 10000 characters; DOS allows at most 126");
    EXPECT_EQ(faults::LineCount(r.err), 2);
    // Refused at the start, so neither program has shown anything.
    EXPECT_TRUE(r.out.empty());
    // The help that calls arguments ignored says so.
    const ProcessResult help = tika ? Tika({"--help"}) : Umzug({"--help"});
    EXPECT_NE(help.out.find("at most 126 characters"), std::string::npos) << help.out;
  }
}

TEST(LongArgument, TenThousandCharactersAsAnOptionOrItsValue) {
  // The length sits in turn in the name of an unknown option, a key time, a date and two file
  // paths. Each must end in the normal refusal with one message and the hint, not in a crash or a
  // cut-off run.
  const std::vector<std::vector<std::string>> cases = {
      {"--" + std::string(9'998, 'x')},
      {"--key=" + std::string(10'000, '1') + ":Enter"},
      {"--date=" + std::string(10'000, '1')},
      {"--screenshot=100:" + std::string(10'000, 'a')},
      {"--dump-screen=" + std::string(10'000, 'a')},
  };
  for (const auto& args : cases) {
    const ProcessResult r = Tika(args);
    // Only the start of the argument goes into a failure message, which would otherwise be 10,000
    // characters long.
    EXPECT_TRUE(r.exited && r.exit_code == 2) << args[0].substr(0, 20);
    EXPECT_EQ(faults::LineCount(r.err), 2) << args[0].substr(0, 20);
    // rfind with position 0 can match only at the very beginning, so this tests for the prefix.
    EXPECT_EQ(r.err.rfind("tika: ", 0), 0u);
    EXPECT_TRUE(r.out.empty());
  }
}

// ---- Unwritable paths ------------------------------------------------------------------

struct BadPath {
  // The path as given to the option; the message must repeat it unchanged.
  std::string path;
  std::string reason;  // the end of the message
};

// Covers a missing parent folder, a parent that is a plain file, and two paths that are folders
// themselves. The temporary folder shows that being a folder is enough for a refusal, even where
// files can be created. An empty reason means that the wording after the path is not checked.
std::vector<BadPath> BadPaths() {
  return {
      {"/nonexistent-folder/x.png", "No such file or directory"},
      {"/etc/passwd/x.png", "Not a directory"},
      {"/", "it is a folder"},
      {::testing::TempDir(), "it is a folder"},
      {"/proc/version", ""},  // not writable, whatever the user
  };
}

TEST(UnwritablePath, ScreenshotIsReportedAtStartAndNothingRuns) {
  for (const BadPath& b : BadPaths()) {
    // The screenshot is due only at 100, but the path is tried before the program starts, so a run
    // is not lost to a bad path found late.
    const ProcessResult r = Tika({"--screenshot=100:" + b.path});
    EXPECT_TRUE(r.exited && r.exit_code == 2) << b.path;
    const std::string line = faults::FirstLine(r.err);
    // Only the beginning of the line is fixed here; the system's reason follows the colon and is
    // looked for separately.
    EXPECT_EQ(line.rfind("tika: cannot write screenshot file '" + b.path + "': ", 0), 0u) << line;
    if (!b.reason.empty()) {
      EXPECT_NE(line.find(b.reason), std::string::npos) << line;
    }
    EXPECT_TRUE(r.out.empty()) << b.path;
  }
}

TEST(UnwritablePath, DumpIsReportedAtStartAndNothingRuns) {
  for (const BadPath& b : BadPaths()) {
    // The same rule for the other option and the other program: a dump path is tried before the
    // run too.
    const ProcessResult r = Umzug({"--dump-screen=" + b.path});
    EXPECT_TRUE(r.exited && r.exit_code == 2) << b.path;
    const std::string line = faults::FirstLine(r.err);
    EXPECT_EQ(line.rfind("umzug: cannot write screen dump file '" + b.path + "': ", 0), 0u) << line;
    if (!b.reason.empty()) {
      EXPECT_NE(line.find(b.reason), std::string::npos) << line;
    }
    EXPECT_TRUE(r.out.empty()) << b.path;
  }
}

// One bad path among good ones: the good ones are not left behind.
TEST(UnwritablePath, GoodPathsAreNotCreatedWhenAnotherIsBad) {
  const std::string good = TempPath("good.png");
  const std::string dump = TempPath("dump.txt");
  // Removes leftovers first, so that a file found afterwards can only come from this run.
  std::remove(good.c_str());
  std::remove(dump.c_str());
  // The bad path is given last, after both good ones. If trying a path left its file behind,
  // good.png or dump.txt would exist by the time the bad one is met.
  const ProcessResult r = Tika({"--screenshot=100:" + good, "--dump-screen=" + dump,
                                "--screenshot=200:/nonexistent-folder/x.png"});
  EXPECT_TRUE(r.exited && r.exit_code == 2);
  EXPECT_FALSE(Exists(good));
  EXPECT_FALSE(Exists(dump));
}

// A line break in the path must not break the message into two lines.
TEST(UnwritablePath, TheMessageStaysOneLine) {
  const ProcessResult shot = Tika({"--screenshot=100:/nonexistent-folder/a\nb.png"});
  EXPECT_TRUE(shot.exited && shot.exit_code == 2);
  // The message and the hint make two lines; a line feed copied raw from the path would make
  // three.
  EXPECT_EQ(faults::LineCount(shot.err), 2) << shot.err;
  const ProcessResult dump = Umzug({"--dump-screen=/nonexistent-folder/a\rb\nc"});
  EXPECT_TRUE(dump.exited && dump.exit_code == 2);
  EXPECT_EQ(faults::LineCount(dump.err), 2) << dump.err;
  // Looked for on its own, because a raw carriage return would send a terminal back to the start
  // of the line and let the rest overwrite the message.
  EXPECT_EQ(dump.err.find('\r'), std::string::npos) << dump.err;
}

// The counterpart to the refusals above: with a usable path the same option lets the program run,
// and the file is there after it ends.
TEST(UnwritablePath, AWritablePathStillWorks) {
  const std::string dump = TempPath("ok.txt");
  std::remove(dump.c_str());
  const ProcessResult r = Umzug({"--dump-screen=" + dump});
  EXPECT_TRUE(r.exited && r.exit_code == 0) << r.err;
  EXPECT_TRUE(Exists(dump));
  std::remove(dump.c_str());
}

}  // namespace
