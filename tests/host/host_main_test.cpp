// SPDX-License-Identifier: GPL-2.0-or-later
// HostMain end to end: options, a headless run of small programs, the files
// and output it leaves, and its exit codes.
#include "platform/entry/host_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/entry/hosts.h"
#include "platform/pc/fonts.h"
#include "platform/terminal/run_terminal.h"
#include "tests/host/test_programs.h"

namespace {

using host_test::Info;
using host_test::Png;
using host_test::RunHost;
using host_test::TempDir;
using testing_support::Rgb;

// Rows and columns count from 1, as in the dump's header: row 2, column 3 covers dots x 18..26 and
// y 16..31. A glyph is 16 bytes, one a line, with bit 7 leftmost; the ninth dot has no bit in the
// font and must be background. A failed ASSERT leaves only this helper, so the calling test goes
// on with its next cell.
void ExpectTextCell(const Png& png, int row, int col, uint8_t ch, const Rgb& fg, const Rgb& bg) {
  for (int y = 0; y < 16; ++y) {
    const uint8_t bits = pc::kFont8x16[ch * 16 + y];
    for (int x = 0; x < 9; ++x) {
      const bool on = x < 8 && (bits & (0x80 >> x));
      ASSERT_EQ(png.At((col - 1) * 9 + x, (row - 1) * 16 + y), on ? fg : bg)
          << "cell " << row << "," << col << " dot " << x << "," << y;
    }
  }
}

TEST(HostMain, HeadlessTextRun) {
  TempDir dir;
  // Options are given both as "--key VALUE" and as "--key=VALUE". The second screenshot is set for
  // 5000 ms, long after the key at 200 ms has ended the program, so it is still pending at the end
  // and must be written then.
  const auto r =
      RunHost(Info(host_test::TextProgram),
              {"--headless", "--screenshot=100:" + dir.Path("early.png"), "--key", "200:Esc",
               "--dump-screen", dir.Path("dump.bin"), "--screenshot=5000:" + dir.Path("late.png")});
  // The exit code is 40 plus the scan code of the key that the program read: 40 + 1.
  EXPECT_EQ(r.exit_code, 41);  // Esc has scan code 01h
  EXPECT_EQ(r.err, "");
  // Not a terminal: plain text, rows above the cursor.
  EXPECT_EQ(r.out, "Hi\nBox\n\n");

  // The cursor blinks, 8 frames on and 8 off at 70 Hz: on at 100 ms (frame 7),
  // off when the program ends at 200 ms (frame 14), where the pending
  // screenshot is taken.
  for (const char* name : {"early.png", "late.png"}) {
    const bool cursor_on = std::string(name) == "early.png";
    Png png;
    ASSERT_TRUE(host_test::ReadPng(dir.Path(name), png)) << name;
    ASSERT_EQ(png.width, 720);
    ASSERT_EQ(png.height, 400);
    ExpectTextCell(png, 1, 1, 'H', {170, 170, 170}, {0, 0, 0});
    ExpectTextCell(png, 1, 2, 'i', {170, 170, 170}, {0, 0, 0});
    ExpectTextCell(png, 2, 1, 'B', {255, 255, 85}, {0, 0, 170});
    ExpectTextCell(png, 2, 3, 'x', {255, 255, 85}, {0, 0, 170});
    // With both colours black the whole cell must be black, whatever the font holds for a space:
    // the blue background stops after the x.
    ExpectTextCell(png, 2, 4, ' ', {0, 0, 0}, {0, 0, 0});
    // The cursor: an underline on lines 13 and 14 of its cell, in the cell's
    // foreground.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x) {
        const bool line = cursor_on && (y == 13 || y == 14);
        EXPECT_EQ(png.At(x, 3 * 16 + y), line ? Rgb({170, 170, 170}) : Rgb({0, 0, 0}))
            << name << " cursor dot " << x << "," << y;
      }
  }

  const std::string dump = host_test::ReadFile(dir.Path("dump.bin"));
  // The header gives 80 columns, 25 rows and the cursor at row 4, column 1. After it come 80 * 25
  // cells of two bytes, the character and then its attribute, which makes 4000 bytes.
  const std::string header = "TEXTSCREEN 80 25 4 1\n";
  ASSERT_EQ(dump.size(), header.size() + 4000);
  EXPECT_EQ(dump.substr(0, header.size()), header);
  EXPECT_EQ(dump.substr(header.size(), 6), std::string("H\x07i\x07 \x07"));
  // Row 2 starts 80 * 2 = 160 bytes after the header. Attribute 1Eh is yellow on blue, matching
  // the colours checked in the picture; the space after the x is back to 07h, grey on black.
  EXPECT_EQ(dump.substr(header.size() + 160, 8), std::string("B\x1Eo\x1Ex\x1E \x07"));
}

TEST(HostMain, HeadlessGraphicsRun) {
  TempDir dir;
  const auto r = RunHost(Info(host_test::PixelProgram),
                         {"--headless", "--screenshot=100:" + dir.Path("shot.png"),
                          "--dump-screen=" + dir.Path("dump.bin")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");  // nothing echoed from a graphics screen
  EXPECT_EQ(r.err, "");
  Png png;
  ASSERT_TRUE(host_test::ReadPng(dir.Path("shot.png"), png));
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  EXPECT_EQ(png.At(10, 5), (Rgb{170, 0, 0}));
  // The last pixel of the frame, which a picture that is cut short or shifted would get wrong.
  EXPECT_EQ(png.At(319, 199), (Rgb{255, 130, 4}));
  EXPECT_EQ(png.At(0, 0), (Rgb{0, 0, 0}));
  // Mode 13h is 19 in decimal. For a graphics screen the dump is this one line, with no pixels
  // after it.
  EXPECT_EQ(host_test::ReadFile(dir.Path("dump.bin")), "GRAPHICS 19\n");
}

TEST(HostMain, ScreenshotAtTimeZeroShowsTheFirstWait) {
  TempDir dir;
  // The machine starts in a text mode, so a picture taken before the program had run at all would
  // not show its graphics screen.
  const auto r = RunHost(Info(host_test::PixelProgram),
                         {"--headless", "--startup-mode=1", "--screenshot=0:" + dir.Path("a.png")});
  EXPECT_EQ(r.exit_code, 0);
  Png png;
  ASSERT_TRUE(host_test::ReadPng(dir.Path("a.png"), png));
  // Time 0 comes before the program's first wait: it has set mode 13h by then.
  EXPECT_EQ(png.width, 320);
}

TEST(HostMain, TimeLimitEndsWith124AndTakesPendingScreenshots) {
  TempDir dir;
  // The screenshot is due at 2000 ms, which the clock does not reach under a limit of 1000 ms. It
  // must be taken when the limit ends the run, not dropped.
  const auto r =
      RunHost(Info(host_test::WaitingProgram),
              {"--headless", "--max-time=1000", "--screenshot=2000:" + dir.Path("a.png")});
  EXPECT_EQ(r.exit_code, 124);
  Png png;
  ASSERT_TRUE(host_test::ReadPng(dir.Path("a.png"), png));
  // The picture shows the 80-column text screen: 80 cells of 9 dots.
  EXPECT_EQ(png.width, 720);
}

TEST(HostMain, TimeLimitDuringOneLongWait) {
  TempDir dir;
  // One screenshot falls before the limit and must be taken in the middle of the wait; the other
  // falls after it and is taken at the end. The key at 2500 ms is also past the limit and must not
  // keep the run going.
  const auto r = RunHost(Info(host_test::SleepingProgram),
                         {"--headless", "--max-time=1000", "--screenshot=500:" + dir.Path("a.png"),
                          "--screenshot=2000:" + dir.Path("b.png"), "--key=2500:Esc"});
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_TRUE(host_test::FileExists(dir.Path("a.png")));
  EXPECT_TRUE(host_test::FileExists(dir.Path("b.png")));
}

TEST(HostMain, KeysReachTheProgramInOrder) {
  // The keys are given in the reverse order of their times, so the time must decide and not the
  // place on the command line. Had F1 come first, its scan code 3Bh would give 40 + 59 = 99
  // instead of 40 + 46 = 86.
  const auto r = RunHost(Info(host_test::TextProgram),
                         {"--headless", "--key=300:F1", "--key=100:Ctrl-C", "--max-time=5000"});
  EXPECT_EQ(r.exit_code, 40 + 0x2E);  // Ctrl-C came first
}

TEST(HostMain, ScriptedCtrlBreakStoresTheBreakKey) {
  const auto r = RunHost(Info(host_test::TextProgram), {"--headless", "--key=10:Ctrl-Break"});
  EXPECT_EQ(r.exit_code, 40);  // key 0000h
}

TEST(HostMain, CommandTailReachesTheProgram) {
  // Host options may stand before or after the program's arguments, and "--" ends the options
  // without reaching the program itself. Both forms must give the program the same arguments.
  EXPECT_EQ(RunHost(Info(host_test::CommandLineProgram), {"--headless", "1996", "x"}).exit_code, 0);
  EXPECT_EQ(
      RunHost(Info(host_test::CommandLineProgram), {"1996", "--headless", "--", "x"}).exit_code, 0);
  // Without the x the program returns 1, so the zeros above do depend on what it was given.
  EXPECT_EQ(RunHost(Info(host_test::CommandLineProgram), {"--headless", "1996"}).exit_code, 1);
}

// The program reads its arguments as DOS has them: code page 437 bytes, one
// a character, not the UTF-8 they are given in.
TEST(HostMain, TheProgramReadsItsArgumentsInCodePage437) {
  TempDir dir;
  const std::string dump_path = dir.Path("dump.bin");
  const auto r = RunHost(Info(host_test::CommandTailProgram),
                         {"--headless", "--dump-screen=" + dump_path, "Gr\u00fc\u00dfe", "\u00a7",
                          "\u2554\u2550\u2557"});
  // The literal is split because a hex escape takes in every hex digit that follows: the e of the
  // word would become part of \xE1. The arguments are joined by single spaces, which gives 5 + 1 +
  // 1 + 1 + 3 = 11 bytes. Left in UTF-8 they would be 20, so the exit code alone would show a
  // missing conversion.
  const std::string tail =
      "Gr\x81\xE1"
      "e \x15 \xC9\xCD\xBB";
  EXPECT_EQ(r.exit_code, int(tail.size())) << r.err;
  const std::string dump = host_test::ReadFile(dump_path);
  // The header's length depends on the cursor position, so it is measured here. If the dump has no
  // line break, npos + 1 wraps to 0 and the size check below fails for an empty file.
  const size_t header = dump.find('\n') + 1;
  ASSERT_EQ(dump.size(), header + 4000);
  for (size_t i = 0; i < tail.size(); ++i) {
    EXPECT_EQ(uint8_t(dump[header + 2 * i]), uint8_t(tail[i])) << "column " << i + 1;
  }
  // A character that code page 437 lacks: nothing runs.
  const auto euro = RunHost(Info(host_test::CommandTailProgram), {"--headless", "5\u20ac"});
  EXPECT_EQ(euro.exit_code, 2);
  EXPECT_NE(euro.err.find("'\u20ac' (U+20AC)"), std::string::npos) << euro.err;
}

TEST(HostMain, DateAndTime) {
  // The program returns 0 for the date it expects; the second run, set to the day before, must
  // return 1.
  EXPECT_EQ(RunHost(Info(host_test::DateProgram),
                    {"--headless", "--date=1996-02-29", "--time", "23:59:30"})
                .exit_code,
            0);
  EXPECT_EQ(RunHost(Info(host_test::DateProgram), {"--headless", "--date=1996-02-28"}).exit_code,
            1);
}

TEST(HostMain, HeadlessDosTimeRunsOnTheVirtualClock) {
  // From the host's time at the start, then on the virtual clock alone.
  EXPECT_EQ(RunHost(Info(host_test::ElapsedTimeProgram), {"--headless"}).exit_code, 0);
  // The start is ten seconds before midnight, so any longer elapsed time has to carry over the
  // change of day.
  EXPECT_EQ(
      RunHost(Info(host_test::ElapsedTimeProgram), {"--headless", "--time=23:59:50"}).exit_code, 0);
}

TEST(HostMain, StartupMode) {
  // The program returns the mode that it finds, for text modes (0 to 3 and 7) and graphics modes
  // (18 is 12h, 19 is 13h) alike. Without the option it must find mode 3.
  for (int mode : {0, 1, 2, 3, 7, 18, 19}) {
    EXPECT_EQ(RunHost(Info(host_test::StartupModeProgram),
                      {"--headless", "--startup-mode=" + std::to_string(mode)})
                  .exit_code,
              mode);
  }
  EXPECT_EQ(RunHost(Info(host_test::StartupModeProgram), {"--headless"}).exit_code, 3);
}

TEST(HostMain, SigintIsCtrlBreak) {
  // The code 55 is the program's own: a process killed by SIGINT would be reported as 128 + 2 =
  // 130. The signal must therefore reach the program as a key and leave it running.
  EXPECT_EQ(RunHost(Info(host_test::InterruptedProgram), {"--headless"}).exit_code, 55);
}

TEST(HostMain, SigtermEndsAtOnce) {
  TempDir dir;
  // SIGTERM is signal 15. Unlike a normal end, it skips the echo of the text screen and the dump,
  // even though a dump was asked for.
  const auto r = RunHost(Info(host_test::TerminatedProgram),
                         {"--headless", "--dump-screen=" + dir.Path("dump.bin")});
  EXPECT_EQ(r.exit_code, 128 + 15);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(host_test::FileExists(dir.Path("dump.bin")));
}

TEST(HostMain, HelpListsEverything) {
  // The program given here would end with 143 if it ran, so exit code 0 also shows that help
  // starts nothing.
  const auto r = RunHost(Info(host_test::TerminatedProgram), {"--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // output begins with the usage line.
  EXPECT_EQ(r.out.rfind("Usage: probe [HOST OPTION]... [--] [ARG]...\n", 0), 0u) << r.out;
  for (const char* text : {"--headless",
                           "--date=YYYY-MM-DD",
                           "--time=HH:MM[:SS]",
                           "--key=MS:NAME",
                           "--screenshot=MS:FILE",
                           "--dump-screen=FILE",
                           "TEXTSCREEN cols rows cursor_row cursor_col",
                           "GRAPHICS mode",
                           "--startup-mode=N",
                           "259",
                           "--max-time=MS",
                           "600000",
                           "--scale=N",
                           "--fullscreen",
                           "--help",
                           "--version",
                           "Ctrl-Break",
                           "PgUp",
                           "F1..F12",
                           "Ctrl-A..Ctrl-Z",
                           "124",
                           "255",
                           "203",
                           "ARG  anything",
                           "Alt+Enter",
                           "PrintScreen",
                           "probe-0001.png",
                           "follow the host's",
                           "its final text screen stays in the terminal",
                           "link is refused"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

TEST(HostMain, Version) {
  const auto r = RunHost(Info(host_test::TerminatedProgram), {"--version"});
  EXPECT_EQ(r.exit_code, 0);
  // TU_VERSION must be a string literal, since it is joined to its neighbours at compile time.
  EXPECT_EQ(r.out, "probe " TU_VERSION "\n");
}

TEST(HostMain, BadOptionsStartNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // In the last case the repeated option wins over --help: the whole command line must parse
  // before any help is printed.
  const Case cases[] = {
      {{"--bogus"}, "probe: unknown option '--bogus'\n"},
      {{"--headless", "--max-time=0"},
       "probe: invalid value '0' for option '--max-time': expected milliseconds from 1 to "
       "999999999999\n"},
      {{"--date"}, "probe: option '--date' needs a value\n"},
      {{"--help", "--scale=1", "--scale=2"}, "probe: option '--scale' given more than once\n"},
  };
  for (const Case& c : cases) {
    // The program would end with 143 if it ran.
    const auto r = RunHost(Info(host_test::TerminatedProgram), c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    // An error is two lines, the problem and the hint, and nothing goes to standard output.
    EXPECT_EQ(r.err, c.line + "Try 'probe --help'.\n");
  }
}

TEST(HostMain, UnwritableOutputFilesStartNothing) {
  TempDir dir;
  struct Case {
    std::string option;
    std::string named;
  };
  const Case cases[] = {
      {"--screenshot=10:/nonexistent-folder/a.png", "'/nonexistent-folder/a.png'"},
      {"--dump-screen=/nonexistent-folder/d.bin", "'/nonexistent-folder/d.bin'"},
      {"--dump-screen=" + dir.Path(""), "folder"},
      // Still one line with a line break in the name.
      {"--screenshot=10:/nonexistent-folder/a\nb.png", "'/nonexistent-folder/a\\nb.png'"},
  };
  // The full wording is left open here, as the reason for the failure may differ; the test holds
  // to the name in the message, the hint and the number of lines.
  for (const Case& c : cases) {
    const auto r = RunHost(Info(host_test::TerminatedProgram), {"--headless", c.option});
    EXPECT_EQ(r.exit_code, 2) << c.option;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Try 'probe --help'."), std::string::npos) << r.err;
    // One line break ends the message and one ends the hint. A raw line break from the file name
    // would make three, which is why the last case expects it written as a backslash and an n.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  }
}

TEST(HostMain, CheckingAnOutputFileLeavesNothingBehind) {
  TempDir dir;
  // A bad option after the check would not matter: the check comes after the
  // parse. Here the run fails at once (SIGTERM) and the files stay unwritten.
  const auto r = RunHost(
      Info(host_test::TerminatedProgram),
      {"--headless", "--dump-screen=" + dir.Path("d.bin"), "--screenshot=1:" + dir.Path("s.png")});
  // This code shows that the program did start, so both paths had passed the check by then. A file
  // that the check had created and not removed would be found below.
  EXPECT_EQ(r.exit_code, 143);
  EXPECT_FALSE(host_test::FileExists(dir.Path("d.bin")));
  EXPECT_FALSE(host_test::FileExists(dir.Path("s.png")));
}

// Only a program that reads the date needs the host's to be a DOS one; one
// that does not runs on the nearest DOS date.
TEST(HostMain, AHostDateOutsideTheDosYears) {
  struct Case {
    host::WallTime wall;
    bool reads_date;
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    std::string err;
  };
  // Both times are noon. The ull suffix makes the product 64 bits wide, since 43,200 seconds in
  // nanoseconds do not fit in 32. The last number of each date is its weekday, here Monday and
  // Saturday.
  const host::WallTime y2100{{2100, 3, 1, 1}, 12 * 3600 * 1'000'000'000ull};
  const host::WallTime y1979{{1979, 6, 30, 6}, 12 * 3600 * 1'000'000'000ull};
  const std::string refused =
      "probe: the host's date (year 2100) is outside the DOS range 1980..2099; give one with "
      "--date\nTry 'probe --help'.\n";
  // A date moved into the DOS range takes its own weekday: 31 December 2099 is a Thursday, 4,
  // while the host's day was a Monday, 1. The host's date is refused only when the program reads
  // the date and no --date replaces it.
  const Case cases[] = {
      {y2100, false, {}, 0, "2099-12-31 4\n", ""},
      {y1979, false, {}, 0, "1980-01-01 2\n", ""},
      {y2100, true, {}, 2, "", refused},
      {y2100, true, {"--date=1996-02-29"}, 0, "1996-02-29 4\n", ""},
      {y2100, false, {"--date=1996-02-29"}, 0, "1996-02-29 4\n", ""},
  };
  for (const Case& c : cases) {
    host::ProgramInfo program = Info(host_test::DosDateProgram);
    program.reads_date = c.reads_date;
    // HostMain is called directly so that its last argument can supply the made-up wall clock.
    const auto r = host_test::RunInChild([&] {
      std::vector<std::string> storage{"probe", "--headless"};
      storage.insert(storage.end(), c.args.begin(), c.args.end());
      std::vector<char*> argv;
      // The pointers lead into the strings of storage, so it must be complete before this loop and
      // live until HostMain returns. An insertion afterwards could move the strings and leave the
      // pointers dangling. The closing null is not part of the count passed along.
      for (std::string& a : storage) argv.push_back(a.data());
      argv.push_back(nullptr);
      return host::HostMain(int(storage.size()), argv.data(), program, [&] { return c.wall; });
    });
    const std::string what = std::to_string(c.wall.date.year) + (c.reads_date ? " reads" : "");
    EXPECT_EQ(r.exit_code, c.exit_code) << what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.err, c.err) << what;
  }
}

TEST(HostMain, TheHostsOfTheBuild) {
  const host::HostEntry* headless = host::FindHost("headless");
  ASSERT_NE(headless, nullptr);
  EXPECT_EQ(headless->run, &host::RunHeadless);
  const host::HostEntry* terminal = host::FindHost("terminal");
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->run, &term::RunTerminal);
  EXPECT_EQ(host::FindHost("mainframe"), nullptr);
  // Comparing addresses shows that FindHost returns the listed entry itself, not a copy. It also
  // shows that names are unique: of two entries with one name, only one could be found.
  for (const host::HostEntry& h : host::BuiltHosts()) EXPECT_EQ(host::FindHost(h.name), &h);
}

TEST(HostMain, NoDisplayGivesOneLineAndExitCode2) {
  // With no --headless, the run needs a display; the names in the last argument are the
  // environment variables through which SDL finds one. The program would give 143 if it started.
  const auto r = RunHost(Info(host_test::TerminatedProgram), {},
                         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "");
  // The test must stop here on empty output: find would return npos and size() - 1 would wrap to
  // the same value, so the next check would pass.
  ASSERT_FALSE(r.err.empty());
  // The first line break is also the last character, so there is exactly one line. Unlike an
  // option error, this one has no second line with the hint.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.rfind("probe: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

}  // namespace
