// SPDX-License-Identifier: GPL-2.0-or-later
// The host's command line: options starting with "--" for the host, the rest
// for the program's DOS command line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_names.h"
#include "platform/pc/dos.h"

namespace host {

inline constexpr uint64_t kDefaultMaxTimeMs = 600'000;
// Milliseconds on the command line are capped so that they fit the clock's
// nanoseconds with room to spare (about 31 years).
inline constexpr uint64_t kMaxMilliseconds = 999'999'999'999;
inline constexpr int kMaxScale = 16;
// A DOS command tail holds at most 126 characters before its carriage return.
inline constexpr size_t kMaxCommandTail = 126;

// How the window's frames reach the display (--renderer, TU_RENDERER): the
// GPU scales them (an accelerated SDL renderer), or the CPU does (the
// window's surface). `kAuto` takes the GPU where the display has one for this
// process, the CPU on a display without (Xvfb, remote X).
enum class RendererChoice { kAuto, kGpu, kCpu };
// "auto", "gpu", "cpu"; nothing for any other name.
std::optional<RendererChoice> ParseRenderer(std::string_view name);
// The names for a message: "auto, gpu or cpu".
std::string RendererNames();

// How the terminal host shows graphics (--terminal=WAY): the best the
// terminal has (kAuto), kitty's graphics protocol, sixel images, quadrant
// blocks, or half blocks and text only, which every font has.
enum class TerminalWay { kAuto, kKitty, kSixel, kBlocks, kText };
// "auto", "kitty", "sixel", "blocks", "text"; nothing for any other name.
std::optional<TerminalWay> ParseTerminalWay(std::string_view name);

struct ScriptedKey {
  uint64_t ms = 0;
  HostKey key;
};

struct ScriptedScreenshot {
  uint64_t ms = 0;
  std::string path;
};

struct Options {
  bool headless = false;
  bool terminal = false;  // --terminal given
  TerminalWay terminal_way = TerminalWay::kAuto;
  std::optional<pc::DosDate> date;  // weekday filled in
  std::optional<pc::DosTime> time;
  std::vector<ScriptedKey> keys;                // in command-line order
  std::vector<ScriptedScreenshot> screenshots;  // in command-line order
  std::optional<std::string> dump_screen;
  uint16_t startup_mode = 3;
  uint64_t max_time_ms = kDefaultMaxTimeMs;
  bool max_time_given = false;  // a window has a time limit only when asked
  bool hold = false;
  std::string renderer;  // "auto", "gpu" or "cpu"; empty: not given
  std::optional<int> scale;
  bool fullscreen = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> program_args;
  std::string command_tail;  // program_args joined by blanks, in code page 437
};

// One host option as the parser, --help, the manual pages and the README know
// it (tools/option_docs writes the latter two from this table).
struct OptionEntry {
  std::string_view name;   // without the leading "--"
  std::string_view value;  // the value's syntax ("YYYY-MM-DD"); empty for a flag
  bool repeatable;
  // What --help says, one paragraph (wrapped there), with its range and
  // default. Names in braces stand for the facts that OptionHelp() puts in:
  // {max_ms}, {max_scale}, {default_max_time}, {dos_dates}, {startup_modes},
  // {default_startup_mode}.
  std::string_view help;
  // Stores the value; returns what the value should have been when it is bad.
  std::string (*apply)(Options& o, const std::string& value);
  // The value may be left out (--name alone); it is then given only after
  // '=', and `apply` gets an empty one.
  bool value_optional = false;
};

// Every host option, in the order --help lists them.
std::span<const OptionEntry> HostOptions();

// "--name", "--name=VALUE" or, when the value may be left out,
// "--name[=VALUE]": the option as the help and the manual show it.
std::string OptionSyntax(const OptionEntry& option);

// The option's help with the facts in place of their names.
std::string OptionHelp(const OptionEntry& option);

// Either the options or one line saying what is wrong, naming the option.
struct ParseResult {
  Options options;
  std::string error;
  bool ok() const { return error.empty(); }
};

// `args` are the arguments after the program name.
ParseResult ParseOptions(const std::vector<std::string>& args);

// `s` in single quotes for a message, control characters spelled out (\n,
// \x1B): the message stays on one line whatever an argument holds.
std::string Quoted(std::string_view s);

// The value parsers, for reuse and tests: nothing when malformed or out of range.
std::optional<pc::DosDate> ParseDate(const std::string& text);  // YYYY-MM-DD, a DOS year
std::optional<pc::DosTime> ParseTime(const std::string& text);  // HH:MM or HH:MM:SS
// Digits only (leading zeros allowed), at most kMaxMilliseconds.
std::optional<uint64_t> ParseMilliseconds(const std::string& text);

}  // namespace host
