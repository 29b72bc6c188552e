// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host with the real binaries on a pseudo-terminal, a scripted
// terminal on the other side: what it shows decoded by terminal models
// (libvterm, the kitty model) and compared with the screenshot of the same
// moment; the terminal's modes the same after every way of ending; the
// probe's fallbacks; the refusals; frames not sent while nothing changes
// and not waited for when the terminal does not answer.
#include "platform/terminal/terminal_host.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/probe.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"
#include "tests/terminal/kitty_model.h"
#include "tests/terminal/passthrough_model.h"
#include "tests/terminal/pty_run.h"
#if TU_SIXEL_MODEL
#include "tests/terminal/sixel_model.h"
#endif
#include "tests/terminal/vterm_screen.h"

namespace {

using terminal_test::Answers;
using terminal_test::FakeTerminal;
using terminal_test::kTika;
using terminal_test::kUmzug;
using terminal_test::OnAlternateScreen;
using terminal_test::PtyRun;
using terminal_test::PtyStep;
using terminal_test::RunOnPty;
using terminal_test::SameModes;

const std::vector<std::string> kTikaArgs = {"--date=1995-03-05", "--time=10:00", "1996"};

std::vector<std::string> Args(const std::string& binary, std::vector<std::string> more) {
  std::vector<std::string> args = {binary};
  args.insert(args.end(), more.begin(), more.end());
  if (binary == kTika) args.insert(args.end(), kTikaArgs.begin(), kTikaArgs.end());
  return args;
}

// The scripted terminal's steps.
PtyStep Type(int ms, std::string bytes) {
  PtyStep s;
  s.at_ms = ms;
  s.type = std::move(bytes);
  return s;
}
PtyStep Signal(int ms, int signal) {
  PtyStep s;
  s.at_ms = ms;
  s.signal = signal;
  return s;
}
PtyStep RecordModes(int ms) {
  PtyStep s;
  s.at_ms = ms;
  s.record_modes = true;
  return s;
}
PtyStep RecordSize(int ms) {
  PtyStep s;
  s.at_ms = ms;
  s.record_size = true;
  return s;
}
PtyStep Resize(int ms, int columns, int rows) {
  PtyStep s;
  s.at_ms = ms;
  s.columns = columns;
  s.rows = rows;
  return s;
}

std::string Describe(const PtyRun& r) {
  return "exit " + std::to_string(r.exit_code) + ", signal " + std::to_string(r.term_signal) +
         (r.hung ? ", hung" : "") + "; stderr: " + r.err;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

// The pieces of what was drawn that begin with `introducer` and end with
// ST (kitty commands, sixel images), and the cursor moves among them, for
// a model that takes nothing else; `skip` leaves out those starting so.
std::string Pieces(const std::string& out, const std::string& introducer,
                   const std::string& skip = "\x1b\x1b") {
  std::string kept;
  size_t i = 0;
  while ((i = out.find('\x1b', i)) != std::string::npos) {
    if (out.compare(i, introducer.size(), introducer) == 0) {
      const size_t end = out.find("\x1b\\", i);
      if (end == std::string::npos) break;
      if (out.compare(i, skip.size(), skip) != 0) kept.append(out, i, end + 2 - i);
      i = end + 2;
      continue;
    }
    // ESC [ row ; column H
    size_t j = i + 1;
    if (j < out.size() && out[j] == '[') {
      ++j;
      const size_t digits = j;
      while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';'))
        ++j;
      if (j < out.size() && out[j] == 'H' && j > digits &&
          out.substr(digits, j - digits).find(';') != std::string::npos) {
        kept.append(out, i, j + 1 - i);
        i = j + 1;
        continue;
      }
    }
    ++i;
  }
  return kept;
}

std::string KittyPart(const std::string& out) {
  return Pieces(out, "\x1b_G", "\x1b_Gi=31,");  // the probe's query left out
}

terminal_test::PtyOptions Env(std::string e) {
  terminal_test::PtyOptions o;
  o.env = {std::move(e)};
  return o;
}
terminal_test::PtyOptions ToPipe() {
  terminal_test::PtyOptions o;
  o.stdout_to_pipe = true;
  return o;
}
terminal_test::PtyOptions FromNull() {
  terminal_test::PtyOptions o;
  o.stdin_from_null = true;
  return o;
}

// Ways of ending, each leaving the terminal's modes exactly as they were.
struct Ending {
  const char* name;
  std::string binary;
  std::vector<PtyStep> steps;
  int exit_code;    // or -1
  int term_signal;  // when killed by it
};

std::vector<Ending> Endings() {
  return {
      {"a key ends tika", kTika, {Type(1800, "x")}, 0, 0},
      {"a key ends umzug", kUmzug, {Type(1500, " ")}, 0, 0},
      {"Esc alone", kTika, {Type(1800, "\x1b")}, 0, 0},
      {"Ctrl-C is Ctrl-Break", kTika, {Type(1800, "\x03")}, 255, 0},
      {"SIGINT from outside", kTika, {Signal(1800, SIGINT)}, 255, 0},
      {"SIGTERM", kTika, {Signal(1800, SIGTERM)}, 128 + SIGTERM, 0},
      {"SIGHUP", kUmzug, {Signal(1800, SIGHUP)}, 128 + SIGHUP, 0},
      {"SIGQUIT", kTika, {Signal(1800, SIGQUIT)}, -1, SIGQUIT},
      {"a crash", kTika, {Signal(1800, SIGSEGV)}, -1, SIGSEGV},
      {"an abort", kUmzug, {Signal(1800, SIGABRT)}, -1, SIGABRT},
      {"SIGKILL", kTika, {Signal(1800, SIGKILL)}, -1, SIGKILL},
      {"Ctrl-Z, then on",
       kTika,
       {Signal(1500, SIGTSTP), RecordModes(1800), Signal(2000, SIGCONT), RecordModes(2600),
        Type(2800, "x")},
       0,
       0},
  };
}

class TerminalEnding : public testing::TestWithParam<Ending> {};

TEST_P(TerminalEnding, PutsTheTerminalBack) {
  const Ending& e = GetParam();
  std::vector<PtyStep> steps = {RecordModes(1000)};
  steps.insert(steps.end(), e.steps.begin(), e.steps.end());
  const PtyRun r = RunOnPty(Args(e.binary, {"--terminal"}), FakeTerminal{}, steps);
  ASSERT_FALSE(r.hung) << Describe(r);
  if (e.exit_code >= 0) {
    EXPECT_TRUE(r.exited && r.exit_code == e.exit_code) << Describe(r);
  } else {
    EXPECT_EQ(r.term_signal, e.term_signal) << Describe(r);
  }
  EXPECT_TRUE(SameModes(r.before, r.after));
  // Raw while it ran: no echo, no line editing, no signal keys.
  ASSERT_GE(r.modes_seen.size(), 1u);
  EXPECT_EQ(r.modes_seen[0].c_lflag & (ECHO | ICANON | ISIG), 0u);
  // Stopped, the shell had the terminal as it was; back, raw again.
  if (r.modes_seen.size() == 3) {
    EXPECT_TRUE(SameModes(r.modes_seen[1], r.before));
    EXPECT_EQ(r.modes_seen[2].c_lflag & (ECHO | ICANON | ISIG), 0u);
  }
  // Left the alternate screen last, the cursor shown, the colours reset.
  const size_t enter = r.out.rfind("\x1b[?1049h");
  const size_t leave = r.out.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
  EXPECT_TRUE(enter == std::string::npos || enter < leave);
  const std::string tail = r.out.substr(r.out.rfind("\x1b[0m", leave));
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalEnding, testing::ValuesIn(Endings()),
                         [](const testing::TestParamInfo<Ending>& i) {
                           std::string name;
                           for (const char c : std::string(i.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// The calendar by kitty's protocol: the image the terminal holds at the end
// is the final screen's screenshot, pixel for pixel, placed as the layout
// says; after a resize the picture is fitted again.
TEST(TerminalHost, KittyShowsTheFrameOfTheSameMoment) {
  for (const bool resize : {false, true}) {
    SCOPED_TRACE(resize ? "resized" : "as started");
    testing_support::TempDir dir;
    const std::string png = dir.Path("final.png");
    FakeTerminal t;
    t.answers = Answers::kKitty;
    std::vector<PtyStep> steps;
    if (resize) steps.push_back(Resize(3000, 120, 40));
    const PtyRun r = RunOnPty(
        Args(kTika, {"--terminal", "--max-time=4500", "--screenshot=999999999:" + png}), t, steps);
    ASSERT_FALSE(r.hung) << Describe(r);
    EXPECT_TRUE(r.exited && r.exit_code == 124) << Describe(r);
    terminal_test::KittyScreen screen;
    // Up to the way out, which deletes the image.
    const std::string shown = OnAlternateScreen(r.out);
    const size_t cleanup = shown.rfind("\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
    ASSERT_NE(cleanup, std::string::npos);
    EXPECT_EQ(shown.substr(cleanup), "\x1b_Ga=d,d=I,i=1,q=2\x1b\\\x1b[0m\x1b[?7h\x1b[?25h");
    terminal_test::FeedKitty(screen, KittyPart(shown.substr(0, cleanup)));
    ASSERT_EQ(screen.error, "");
    ASSERT_EQ(screen.images.size(), 1u);
    const terminal_test::KittyImage& image = screen.images.begin()->second;
    testing_support::Picture want;
    ASSERT_TRUE(testing_support::ReadPng(png, want));
    ASSERT_EQ(image.width, want.width);
    ASSERT_EQ(image.height, want.height);
    EXPECT_TRUE(image.rgb == want.rgb);
    term::TerminalSize size{resize ? 120 : 100, resize ? 40 : 30, {8, 16}};
    const term::CellRect fit = term::FitPicture(size);
    EXPECT_EQ(image.row, fit.row);
    EXPECT_EQ(image.column, fit.column);
    EXPECT_EQ(image.rows, fit.rows);
    EXPECT_EQ(image.columns, fit.columns);
    // One write a frame, synchronized: as many ends of updates as frames.
    EXPECT_EQ(Count(r.out, "\x1b[?2026h"), Count(r.out, "\x1b[?2026l") - 1);
    if (resize) {
      EXPECT_GE(Count(r.out, "a=d,d=I,i=1"), 1u);
    }
  }
}

#if TU_SIXEL_MODEL
std::string SixelPart(const std::string& out) {
  return Pieces(out, "\x1bP", "\x1bP$q");  // the probe's colour query left out
}

// The calendar as sixel images: what the terminal's pixels show at the end
// is the final screen's screenshot, scaled by a whole factor, within 1 per
// channel (sixel colours are whole percents).
TEST(TerminalHost, SixelShowsTheFrameOfTheSameMoment) {
  testing_support::TempDir dir;
  const std::string png = dir.Path("final.png");
  FakeTerminal t;
  t.answers = Answers::kSixel;
  t.columns = 160;
  t.rows = 40;
  t.width_px = 160 * 8;
  t.height_px = 40 * 16;
  const PtyRun r = RunOnPty(
      Args(kTika, {"--terminal", "--max-time=4500", "--screenshot=999999999:" + png}), t, {});
  ASSERT_FALSE(r.hung) << Describe(r);
  EXPECT_TRUE(r.exited && r.exit_code == 124) << Describe(r);
  testing_support::Picture want;
  ASSERT_TRUE(testing_support::ReadPng(png, want));
  const term::TerminalSize size{t.columns, t.rows, {8, 16}};
  const auto place = term::FitSixel(size, want.width, {});
  ASSERT_TRUE(place);
  ASSERT_EQ(place->picture.width, 640);  // a factor of 1
  terminal_test::SixelScreen screen(t.columns, t.rows, {8, 16});
  screen.Feed(SixelPart(OnAlternateScreen(r.out)));
  ASSERT_EQ(screen.error, "");
  const int x0 = place->cells.column * 8, y0 = place->cells.row * 16;
  int wrong = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      const size_t at = size_t(y0 + y) * screen.Width() + size_t(x0 + x);
      const testing_support::Rgb w = want.At(x, y);
      const pc::Rgb8 got = screen.pixels[at];
      if (!screen.painted[at] || std::abs(got.red - w.r) > 1 || std::abs(got.green - w.g) > 1 ||
          std::abs(got.blue - w.b) > 1)
        ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}
#endif

// Inside tmux every query goes by passthrough, DA1 too, and so do the
// images; the outer terminal's image is the final screenshot.
TEST(TerminalHost, InsideTmuxByPassthrough) {
  testing_support::TempDir dir;
  const std::string png = dir.Path("final.png");
  FakeTerminal t;
  t.answers = Answers::kKitty;
  const PtyRun r =
      RunOnPty(Args(kTika, {"--terminal", "--max-time=4500", "--screenshot=999999999:" + png}), t,
               {}, Env("TMUX=/tmp/tmux-0/default,1,0"));
  ASSERT_FALSE(r.hung) << Describe(r);
  EXPECT_TRUE(r.exited && r.exit_code == 124) << Describe(r);
  const std::string wrapped_da1 = "\x1bPtmux;\x1b\x1b[c\x1b\\";
  const size_t probe_end = r.out.find(wrapped_da1);
  ASSERT_NE(probe_end, std::string::npos);
  // The probe, each query wrapped: unwrapped, the queries outside tmux.
  const size_t probe_start = r.out.find("\x1bPtmux;");
  const std::string probe = r.out.substr(probe_start, probe_end + wrapped_da1.size() - probe_start);
  const terminal_test::Unwrapping queries = terminal_test::Unwrap(probe);
  EXPECT_EQ(queries.error, "");
  EXPECT_EQ(queries.outside, 0u);
  EXPECT_EQ(queries.plain, term::ProbeQueries(false));
  EXPECT_EQ(queries.wraps, 7);
  const terminal_test::Unwrapping drawn = terminal_test::Unwrap(OnAlternateScreen(r.out));
  EXPECT_EQ(drawn.error, "");
  EXPECT_GT(drawn.wraps, 7);
  const std::string& shown = drawn.plain;
  const size_t cleanup = shown.rfind("\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
  ASSERT_NE(cleanup, std::string::npos);
  terminal_test::KittyScreen screen;
  terminal_test::FeedKitty(screen, KittyPart(shown.substr(0, cleanup)));
  ASSERT_EQ(screen.error, "");
  ASSERT_EQ(screen.images.size(), 1u);
  testing_support::Picture want;
  ASSERT_TRUE(testing_support::ReadPng(png, want));
  EXPECT_TRUE(screen.images.begin()->second.rgb == want.rgb);
}

// tmux drops passthrough until its client is attached, as when it starts
// the program itself: inside tmux the probe goes again until it is
// answered, within the probe's 500 ms; outside tmux it goes once.
TEST(TerminalHost, InsideTmuxTheProbeGoesAgainUntilAnswered) {
  const std::string wrapped_query = "\x1bPtmux;\x1b\x1b_Gi=31,";
  FakeTerminal t;
  t.answers = Answers::kKitty;
  t.lost_probes = 2;
  const PtyRun r = RunOnPty(Args(kTika, {"--terminal"}), t, {Type(400, "x")},
                            Env("TMUX=/tmp/tmux-0/default,1,0"));
  ASSERT_FALSE(r.hung) << Describe(r);
  EXPECT_TRUE(r.exited && r.exit_code == 0) << Describe(r);
  EXPECT_EQ(r.probes_lost, 2);
  EXPECT_EQ(Count(r.out, wrapped_query), 3u);
  // The third was answered: kitty's images, drawn at once.
  EXPECT_GE(r.probe_answered_ms, 150);
  EXPECT_LT(r.probe_answered_ms, 450);
  EXPECT_GE(r.first_frame_ms, 0);
  EXPECT_LT(r.first_frame_ms, 100);
  EXPECT_NE(r.out.find("a=T,"), std::string::npos);
  // Nothing ever: asked every 100 ms, half blocks after 500 ms.
  t.answers = Answers::kNothing;
  t.lost_probes = 0;
  const PtyRun silent = RunOnPty(Args(kTika, {"--terminal"}), t, {Type(1500, "x")},
                                 Env("TMUX=/tmp/tmux-0/default,1,0"));
  ASSERT_FALSE(silent.hung) << Describe(silent);
  EXPECT_TRUE(silent.exited && silent.exit_code == 0) << Describe(silent);
  EXPECT_GE(Count(silent.out, wrapped_query), 4u);
  EXPECT_LE(Count(silent.out, wrapped_query), 5u);
  EXPECT_NE(silent.out.find("\u2580"), std::string::npos);
}

// The top and bottom colour of a half-block cell as libvterm shows it.
std::pair<pc::Rgb8, pc::Rgb8> Halves(const terminal_test::VtCell& c) {
  if (c.glyph == U'\u2580') return {c.fg, c.bg};
  if (c.glyph == U'\u2584') return {c.bg, c.fg};
  if (c.glyph == U'\u2588') return {c.fg, c.fg};
  return {c.bg, c.bg};
}

int SampleAt(int s, int count, int size) {
  return int((int64_t(2 * s + 1) * size) / (2 * int64_t(count)));
}

// Half blocks in 24-bit colour, decoded by libvterm: every cell's halves are
// the screenshot's pixels at their centres.
TEST(TerminalHost, HalfBlocksShowTheFrameOfTheSameMoment) {
  testing_support::TempDir dir;
  const std::string png = dir.Path("final.png");
  const PtyRun r =
      RunOnPty(Args(kTika, {"--terminal=text", "--max-time=4500", "--screenshot=999999999:" + png}),
               FakeTerminal{}, {}, Env("COLORTERM=truecolor"));
  ASSERT_FALSE(r.hung) << Describe(r);
  EXPECT_TRUE(r.exited && r.exit_code == 124) << Describe(r);
  testing_support::Picture want;
  ASSERT_TRUE(testing_support::ReadPng(png, want));
  terminal_test::VtScreen vt(30, 100);
  vt.Feed(OnAlternateScreen(r.out));
  const term::CellRect p = term::FitPicture({100, 30, {8, 16}});
  int wrong = 0;
  for (int row = 0; row < p.rows; ++row) {
    for (int col = 0; col < p.columns; ++col) {
      const auto [top, bottom] = Halves(vt.At(p.row + row, p.column + col));
      const int x = SampleAt(col, p.columns, want.width);
      const testing_support::Rgb t = want.At(x, SampleAt(2 * row, 2 * p.rows, want.height));
      const testing_support::Rgb b = want.At(x, SampleAt(2 * row + 1, 2 * p.rows, want.height));
      if (!(top == pc::Rgb8{t.r, t.g, t.b}) || !(bottom == pc::Rgb8{b.r, b.g, b.b})) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << p.rows * p.columns << " cells";
}

// The final text screen as characters, centred, equal to the screen dump.
TEST(TerminalHost, TextScreensAreText) {
  testing_support::TempDir dir;
  const std::string dump = dir.Path("screen.bin");
  const PtyRun r = RunOnPty(Args(kTika, {"--terminal", "--dump-screen=" + dump}), FakeTerminal{},
                            {Type(2000, "x")});
  ASSERT_FALSE(r.hung) << Describe(r);
  EXPECT_TRUE(r.exited && r.exit_code == 0) << Describe(r);
  std::ifstream in(dump, std::ios::binary);
  std::string header;
  std::getline(in, header);
  ASSERT_EQ(header.rfind("TEXTSCREEN 80 25 ", 0), 0u) << header;
  const std::string cells((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(cells.size(), 80u * 25 * 2);
  terminal_test::VtScreen vt(30, 100);
  vt.Feed(OnAlternateScreen(r.out));
  int wrong = 0, letters = 0;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = uint8_t(cells[size_t(row * 80 + col) * 2]);
      const char32_t want = ch == 0 ? U' ' : char32_t(host::kCp437ToUnicode[ch]);
      if (vt.At(2 + row, 10 + col).glyph != want) ++wrong;
      letters += ch > ' ';
    }
  }
  EXPECT_GT(letters, 100);
  EXPECT_EQ(wrong, 0);
  // The echo follows on the main screen.
  EXPECT_NE(r.out.substr(r.out.rfind("\x1b[?1049l")).find("Freeware"), std::string::npos);
}

// While the text screen only blinks its cursor, nothing is sent.
TEST(TerminalHost, NothingIsSentWhileNothingChanges) {
  const PtyRun r = RunOnPty(Args(kTika, {"--terminal"}), FakeTerminal{},
                            {RecordSize(150), RecordSize(450), Type(900, "\x03")});
  ASSERT_FALSE(r.hung) << Describe(r);
  ASSERT_EQ(r.sizes_seen.size(), 2u);
  EXPECT_GT(r.sizes_seen[0], 200u);  // the first screen was drawn
  EXPECT_EQ(r.sizes_seen[1], r.sizes_seen[0]);
}

// A terminal that reads but never answers a frame gets no more than a few
// of them; the program runs on at its own pace all the same.
TEST(TerminalHost, FramesAreDroppedNotWaitedFor) {
  FakeTerminal t;
  t.answers = Answers::kKitty;
  t.answer_frames = false;
  const PtyRun r = RunOnPty(Args(kUmzug, {"--terminal"}), t, {Type(2500, " ")});
  ASSERT_FALSE(r.hung) << Describe(r);
  EXPECT_TRUE(r.exited && r.exit_code == 0) << Describe(r);
  EXPECT_LE(Count(r.out, "\x1b[c"), 1u + size_t(term::kMaxUnanswered));
  EXPECT_GE(r.ended_ms, 2500);
  EXPECT_LT(r.ended_ms, 4500);
}

// Terminals that answer nothing, garbage, or too late: half blocks after
// 500 ms at most, and nothing of it taken as keys.
TEST(TerminalHost, AProbeWithoutAnAnswerFallsBack) {
  for (const Answers a : {Answers::kNothing, Answers::kGarbage, Answers::kLate}) {
    SCOPED_TRACE(int(a));
    FakeTerminal t;
    t.answers = a;
    const PtyRun r = RunOnPty(Args(kTika, {"--terminal"}), t, {Type(2500, "x")});
    ASSERT_FALSE(r.hung) << Describe(r);
    EXPECT_TRUE(r.exited && r.exit_code == 0) << Describe(r);
    EXPECT_TRUE(SameModes(r.before, r.after));
    EXPECT_GE(r.first_frame_ms, 400);
    EXPECT_LT(r.first_frame_ms, 1000);
    EXPECT_GE(r.ended_ms, 2500);  // not ended by the answers as keys
    EXPECT_NE(r.out.find("\u2580"), std::string::npos);
    EXPECT_EQ(Count(r.out, "\x1b_G"), 1u);  // the probe's query only
  }
  // One that answers is drawn at once.
  const PtyRun r = RunOnPty(Args(kTika, {"--terminal"}), FakeTerminal{}, {Type(300, "x")});
  EXPECT_GE(r.first_frame_ms, 0);
  EXPECT_LT(r.first_frame_ms, 300);
}

// Without a display, on a terminal, the terminal host is the default.
TEST(TerminalHost, TheDefaultWithoutADisplay) {
  const PtyRun r = RunOnPty(Args(kTika, {}), FakeTerminal{}, {Type(300, "x")});
  ASSERT_FALSE(r.hung) << Describe(r);
  EXPECT_TRUE(r.exited && r.exit_code == 0) << Describe(r);
  EXPECT_NE(r.out.find("\x1b[?1049h"), std::string::npos);
}

// What cannot be a terminal run: one clear line, exit code 2, the terminal
// untouched.
TEST(TerminalHost, RefusalsAreOneLineAndExitCode2) {
  struct Case {
    const char* name;
    FakeTerminal terminal;
    terminal_test::PtyOptions options;
    std::string line;
  };
  FakeTerminal tiny;
  tiny.columns = 10;
  tiny.rows = 5;
  const Case cases[] = {
      {"output to a pipe",
       {},
       ToPipe(),
       "tika: cannot run in the terminal: standard output is not a terminal; use --headless to "
       "run without one\n"},
      {"input from /dev/null",
       {},
       FromNull(),
       "tika: cannot run in the terminal: standard input is not a terminal; use --headless to "
       "run without one\n"},
      {"10x5 cells",
       tiny,
       {},
       "tika: cannot run in the terminal: the terminal has 10x5 cells; the text screens need "
       "80x25: make it larger; use --headless to run without one\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PtyRun r = RunOnPty(Args(kTika, {"--terminal"}), c.terminal, {}, c.options);
    ASSERT_FALSE(r.hung) << Describe(r);
    EXPECT_TRUE(r.exited && r.exit_code == 2) << Describe(r);
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(SameModes(r.before, r.after));
  }
}

}  // namespace
