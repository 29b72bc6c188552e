// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/host/command_tail.h"
#include "platform/pc/video_modes.h"

namespace host {
namespace {

// Digits only, at most `max_digits` of them.
std::optional<uint64_t> ParseDigits(std::string_view s, size_t max_digits) {
  // The digit limit also keeps the sum below from overflowing: 64 bits hold any number of up to 19
  // digits, and the callers here allow at most 12.
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  return v;
}

// The first and the last day DOS can hold: "1980-01-01 to 2099-12-31". (Four
// digits by hand: std::to_string would add to the browser page's code.)
std::string DosDateRange() {
  // The loop below relies on this layout: the first year's digits are at positions 0 to 3, the
  // last year's at 14 to 17. Changing the text moves them.
  std::string range = "YYYY-01-01 to YYYY-12-31";
  // Fills both years from the units digit backwards, dividing by ten each round: 1980 puts 0 at
  // position 3, then 8, 9 and 1.
  for (int i = 3, first = pc::kFirstDosYear, last = pc::kLastDosYear; i >= 0;
       --i, first /= 10, last /= 10) {
    range[size_t(i)] = char('0' + first % 10);
    range[size_t(14 + i)] = char('0' + last % 10);
  }
  return range;
}

// Like the other functions that the option table points to, returns an empty string for success
// and otherwise the end of an error message, which ParseOptions puts after the option's name and
// the bad value.
std::string ApplyDate(Options& o, const std::string& v) {
  o.date = ParseDate(v);
  return o.date ? "" : "expected YYYY-MM-DD, a date from " + DosDateRange();
}

// The parse result goes straight into the options, so a bad time leaves the field empty.
std::string ApplyTime(Options& o, const std::string& v) {
  o.time = ParseTime(v);
  return o.time ? "" : "expected HH:MM or HH:MM:SS, from 00:00 to 23:59:59";
}

// Sets no limit on the length, which lets CheckMilliseconds tell text that is no number from a
// number that is too large.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What is wrong with a number of milliseconds, or nothing.
std::string CheckMilliseconds(const std::string& text, uint64_t low) {
  const std::string range = std::to_string(low) + " to " + std::to_string(kMaxMilliseconds);
  // The three failures get different messages: "12x" is no whole number, "1000000000000" is above
  // the cap, and "0" is below the limit when `low` is 1.
  if (!AllDigits(text)) return "expected milliseconds, a whole number from " + range;
  const auto v = ParseMilliseconds(text);
  if (!v) {
    return "the time " + text + " is too large: at most " + std::to_string(kMaxMilliseconds) +
           " milliseconds";
  }
  if (*v < low) return "expected milliseconds from " + range;
  return "";
}

// Splits "MS:REST" at the first colon; what is wrong with MS, or nothing.
std::string SplitTimed(const std::string& v, std::string_view what, uint64_t& ms,
                       std::string& rest) {
  // Only the first colon divides, so the rest may contain more of them: "500:a:b.png" gives 500
  // and "a:b.png".
  const size_t colon = v.find(':');
  if (colon == std::string::npos) return "expected MS:" + std::string(what);
  const std::string time = v.substr(0, colon);
  if (std::string error = CheckMilliseconds(time, 0); !error.empty()) return error;
  // The check has passed, so the parse has a value. `ms` and `rest` are written only on success;
  // the callers leave `ms` uninitialized and must not read it after an error.
  ms = *ParseMilliseconds(time);
  rest = v.substr(colon + 1);
  return "";
}

std::string ApplyKey(Options& o, const std::string& v) {
  uint64_t ms;
  std::string name;
  if (std::string error = SplitTimed(v, "NAME", ms, name); !error.empty()) return error;
  // An empty name, as in "100:", comes through SplitTimed and is refused here as an unknown key.
  const auto key = ParseKeyName(name);
  if (!key) return "unknown key name " + Quoted(name) + " (the names are listed by --help)";
  // Appended as given, without sorting by time: "--key=900:a --key=100:b" leaves the later key
  // first.
  o.keys.push_back({ms, *key});
  return "";
}

std::string ApplyScreenshot(Options& o, const std::string& v) {
  uint64_t ms;
  std::string path;
  if (std::string error = SplitTimed(v, "FILE", ms, path); !error.empty()) return error;
  // SplitTimed accepts an empty rest, so the missing file name has to be caught here.
  if (path.empty()) return "expected MS:FILE, a file name after the colon";
  o.screenshots.push_back({ms, path});
  return "";
}

std::string ApplyDumpScreen(Options& o, const std::string& v) {
  o.dump_screen = v;
  return "";
}

std::string ApplyStartupMode(Options& o, const std::string& v) {
  // Three digits give at most 999, so the casts to 16 bits below cannot wrap a large number round
  // to a valid mode.
  const auto n = ParseDigits(v, 3);
  if (n && pc::IsStartupMode(uint16_t(*n))) {
    o.startup_mode = uint16_t(*n);
    return "";
  }
  return "expected one of " + pc::StartupModeList();
}

std::string ApplyMaxTime(Options& o, const std::string& v) {
  // The lower limit is 1, so a time limit of zero is refused, while keys and screenshots may come
  // at 0.
  if (std::string error = CheckMilliseconds(v, 1); !error.empty()) return error;
  o.max_time_ms = *ParseMilliseconds(v);
  // Records that the limit was asked for, which the number alone cannot tell: the default may also
  // be typed by hand.
  o.max_time_given = true;
  return "";
}

std::string ApplyScale(Options& o, const std::string& v) {
  // Two digits are enough for kMaxScale; a longer text such as "016" is refused even though its
  // value would fit.
  const auto n = ParseDigits(v, 2);
  if (n && *n >= 1 && *n <= uint64_t(kMaxScale)) {
    o.scale = int(*n);
    return "";
  }
  return "expected a whole number from 1 to " + std::to_string(kMaxScale);
}

struct NamedRenderer {
  std::string_view name;
  RendererChoice choice;
};
// RendererNames builds its message from this table in this order, so a new entry shows up there by
// itself.
constexpr NamedRenderer kRenderers[] = {
    {"auto", RendererChoice::kAuto}, {"gpu", RendererChoice::kGpu}, {"cpu", RendererChoice::kCpu}};

std::string ApplyRenderer(Options& o, const std::string& v) {
  // The parsed choice serves only as a check. The options keep the name, whose empty string can
  // mean that no renderer was given.
  if (!ParseRenderer(v)) return "expected " + RendererNames();
  o.renderer = v;
  return "";
}

struct NamedWay {
  std::string_view name;
  TerminalWay way;
};
// The error text in ApplyTerminal and the option's help spell these names out, so a change here
// has to be made there too.
constexpr NamedWay kTerminalWays[] = {{"auto", TerminalWay::kAuto},
                                      {"kitty", TerminalWay::kKitty},
                                      {"sixel", TerminalWay::kSixel},
                                      {"blocks", TerminalWay::kBlocks},
                                      {"text", TerminalWay::kText}};

std::string ApplyTerminal(Options& o, const std::string& v) {
  // The value is empty when --terminal stands alone; ParseOptions has already refused
  // "--terminal=".
  const auto way = ParseTerminalWay(v.empty() ? "auto" : v);
  if (!way) return "expected auto, kitty, sixel, blocks or text";
  o.terminal = true;
  o.terminal_way = *way;
  return "";
}

// Flags have the same signature as options with a value, so that one table holds both; the value
// they get is empty. The comma expression sets the field and then yields the empty string for
// success.
std::string SetHold(Options& o, const std::string&) {
  return o.hold = true, "";
}
std::string SetHeadless(Options& o, const std::string&) {
  return o.headless = true, "";
}
std::string SetFullscreen(Options& o, const std::string&) {
  return o.fullscreen = true, "";
}
std::string SetHelp(Options& o, const std::string&) {
  return o.help = true, "";
}
std::string SetVersion(Options& o, const std::string&) {
  return o.version = true, "";
}

// An empty second field makes an entry a flag, the third field allows repeats, and a trailing
// `true` makes the value optional. The parser and the help both read this table, so a new option
// needs only a row and its apply function.
constexpr OptionEntry kOptions[] = {
    {"headless", "", false, "no window: a virtual clock, as fast as the program allows",
     SetHeadless},
    {"terminal", "WAY", false,
     "show the program in this terminal, its graphics the way WAY: auto, kitty, sixel, blocks or "
     "text (default: auto, the best the terminal answers it has: kitty's graphics protocol, "
     "sixel images or quadrant blocks; text is half blocks, which every font has). It is the "
     "default without a display (neither DISPLAY nor WAYLAND_DISPLAY set) when standard input "
     "and output are a terminal",
     ApplyTerminal, true},
    {"date", "YYYY-MM-DD", false,
     "the DOS date, from {dos_dates} (default: the host's local date); the weekday follows from "
     "it",
     ApplyDate},
    {"time", "HH:MM[:SS]", false,
     "the DOS time at the start, from 00:00 to 23:59:59 (default: the host's local time); it runs "
     "on from there. Without --date and --time the window's DOS date and time follow the host's "
     "clock, also when it is set while the program runs; headless, they start from it and run "
     "on the virtual clock",
     ApplyTime},
    {"key", "MS:NAME", true,
     "press the key NAME at MS milliseconds after the start, MS from 0 to {max_ms}; repeatable",
     ApplyKey},
    {"screenshot", "MS:FILE", true,
     "write the screen as shown at MS milliseconds (0 to {max_ms}) to the PNG file FILE, at the "
     "mode's own size (640x480, 320x200, 720x400 or 360x400); repeatable; one still pending when "
     "the program ends shows the final screen",
     ApplyScreenshot},
    {"dump-screen", "FILE", false,
     "at exit, write to FILE the line \"TEXTSCREEN cols rows cursor_row cursor_col\" (the cursor "
     "counted from 1) followed by the text page's raw bytes, character and attribute per cell, "
     "row by row; when a graphics mode is shown, only the line \"GRAPHICS mode\" (the BIOS "
     "mode number in decimal, 18 or 19)",
     ApplyDumpScreen},
    {"startup-mode", "N", false,
     "the video mode at the start: {startup_modes} (default: {default_startup_mode})",
     ApplyStartupMode},
    {"max-time", "MS", false,
     "end with exit code 124, and a line on standard error, when the program still runs at MS "
     "milliseconds, from 1 to {max_ms} (default: {default_max_time} headless; in a window only "
     "when given)",
     ApplyMaxTime},
    {"scale", "N", false,
     "window size: N times 656x496 points, the 640x480 picture with its border, N from 1 to "
     "{max_scale} (default: 2 when that fits the desktop, else 1, else as large as fits); a HiDPI "
     "display has more pixels to a point",
     ApplyScale},
    {"fullscreen", "", false, "start in full screen", SetFullscreen},
    {"hold", "", false,
     "keep the window on the last screen after the program has ended, until a key, a click or "
     "closing it",
     SetHold},
    {"renderer", "WAY", false,
     "how the window is drawn: gpu, cpu or auto, the GPU where the display has one (default: "
     "auto, or the environment variable TU_RENDERER)",
     ApplyRenderer},
    {"help", "", false, "show this help and exit", SetHelp},
    {"version", "", false, "show the version and exit", SetVersion},
};

// The facts that the help texts name in braces.
struct HelpFact {
  std::string_view name;
  // A function, not a finished string, because the texts are built at run time; lambdas without
  // captures convert to this pointer.
  std::string (*text)();
};
// Defaults are read from a freshly made Options, so the help follows when an initializer there
// changes.
constexpr HelpFact kHelpFacts[] = {
    {"max_ms", [] { return std::to_string(kMaxMilliseconds); }},
    {"max_scale", [] { return std::to_string(kMaxScale); }},
    {"default_max_time", [] { return std::to_string(Options().max_time_ms); }},
    {"dos_dates", DosDateRange},
    {"startup_modes", pc::StartupModeWords},
    {"default_startup_mode", [] { return std::to_string(Options().startup_mode); }},
};

}  // namespace

std::span<const OptionEntry> HostOptions() {
  return kOptions;
}

// An empty name matches no entry; the meaning "auto" for a bare --terminal is added by
// ApplyTerminal.
std::optional<TerminalWay> ParseTerminalWay(std::string_view name) {
  for (const NamedWay& w : kTerminalWays) {
    if (w.name == name) return w.way;
  }
  return std::nullopt;
}

std::optional<RendererChoice> ParseRenderer(std::string_view name) {
  for (const NamedRenderer& r : kRenderers) {
    if (r.name == name) return r.choice;
  }
  return std::nullopt;
}

std::string RendererNames() {
  std::string names;
  for (size_t i = 0; i < std::size(kRenderers); ++i) {
    // The last name is joined with " or ", the ones between with a comma, and the first gets
    // nothing in front.
    if (i > 0) names += i + 1 == std::size(kRenderers) ? " or " : ", ";
    names += kRenderers[i].name;
  }
  return names;
}

std::string OptionSyntax(const OptionEntry& option) {
  std::string s = "--" + std::string(option.name);
  if (option.value.empty()) return s;
  return option.value_optional ? s + "[=" + std::string(option.value) + "]"
                               : s + "=" + std::string(option.value);
}

// Copies the text up to each opening brace, puts in the fact named there and goes on behind the
// closing brace. In "from 1 to {max_scale} (default", the braces and the name become 16.
std::string OptionHelp(const OptionEntry& option) {
  std::string text;
  std::string_view rest = option.help;
  for (size_t open; (open = rest.find('{')) != std::string_view::npos;) {
    const size_t close = rest.find('}', open);
    const std::string_view name = rest.substr(open + 1, close - open - 1);
    text += rest.substr(0, open);
    const auto fact = std::find_if(std::begin(kHelpFacts), std::end(kHelpFacts),
                                   [&](const HelpFact& f) { return f.name == name; });
    // An unknown name stays in the text together with its braces, where a misspelling is easy to
    // see.
    text += fact != std::end(kHelpFacts) ? fact->text()
                                         : std::string(rest.substr(open, close - open + 1));
    // Without a closing brace the remainder becomes empty, which ends the loop.
    rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
  }
  return text += rest;
}

std::string Quoted(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  for (const char c : s) {
    // Where plain char is signed, bytes from 0x80 up would be negative and pass for control
    // characters. As unsigned values they reach the last branch, so UTF-8 text is copied
    // unchanged.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n') {
      q += "\\n";
    } else if (c == '\r') {
      q += "\\r";
    } else if (c == '\t') {
      q += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      q += "\\x";
      // High half first, then the low half: 0x7F gives 7 and F.
      q += kHex[u >> 4];
      q += kHex[u & 15];
    } else {
      q += c;
    }
  }
  q += '\'';
  return q;
}

std::optional<uint64_t> ParseMilliseconds(const std::string& text) {
  if (!AllDigits(text)) return std::nullopt;
  // Leading zeros do not make a number large.
  const size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
  // For a text of zeros alone the search finds nothing, and the limit size - 1 keeps the last
  // zero, so "000" is 0 and not an empty text. Twelve digits are just what kMaxMilliseconds needs;
  // raising that constant means raising this number too.
  const auto v = ParseDigits(std::string_view(text).substr(first), 12);
  if (!v || *v > kMaxMilliseconds) return std::nullopt;
  return v;
}

std::optional<pc::DosDate> ParseDate(const std::string& text) {
  // The fixed length and dash positions make the substrings below valid and demand leading zeros:
  // "1999-1-1" is refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto y = ParseDigits(std::string_view(text).substr(0, 4), 4);
  const auto m = ParseDigits(std::string_view(text).substr(5, 2), 2);
  const auto d = ParseDigits(std::string_view(text).substr(8, 2), 2);
  if (!y || !m || !d) return std::nullopt;
  // The month has to be checked before the next line hands it to DaysInMonth.
  if (*y < pc::kFirstDosYear || *y > pc::kLastDosYear || *m < 1 || *m > 12) return std::nullopt;
  // The length depends on the year: 2024-02-29 is accepted, 2023-02-29 is not.
  if (*d < 1 || *d > uint64_t(pc::DaysInMonth(int(*y), int(*m)))) return std::nullopt;
  pc::DosDate date{uint16_t(*y), uint8_t(*m), uint8_t(*d), 0};
  date.day_of_week = pc::DayOfWeek(date.year, date.month, date.day);
  return date;
}

std::optional<pc::DosTime> ParseTime(const std::string& text) {
  const std::string_view s(text);
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // One or two digits, so "9:05" is accepted as well as "09:05"; minutes and seconds need exactly
  // two.
  const auto h = ParseDigits(s.substr(0, colon), 2);
  const std::string_view rest = s.substr(colon + 1);
  // What follows the hour is either "MM" or "MM:SS", two or five characters.
  if (rest.size() != 2 && rest.size() != 5) return std::nullopt;
  const auto m = ParseDigits(rest.substr(0, 2), 2);
  // Starts at 0 and not empty, so a time without seconds passes the common check below.
  std::optional<uint64_t> sec = 0;
  if (rest.size() == 5) {
    if (rest[2] != ':') return std::nullopt;
    sec = ParseDigits(rest.substr(3, 2), 2);
  }
  if (!h || !m || !sec || *h > 23 || *m > 59 || *sec > 59) return std::nullopt;
  return pc::DosTime{uint8_t(*h), uint8_t(*m), uint8_t(*sec), 0};
}

// Stops at the first error. The options then hold what the earlier arguments had stored, so a
// caller has to look at ok() before using them.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  std::vector<std::string_view> seen;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only a leading "--" marks a host option; "-x" and "/x" go to the program. Host options are
    // also recognized after program arguments, until a bare "--".
    if (options_ended || arg.rfind("--", 0) != 0) {
      o.program_args.push_back(arg);
      continue;
    }
    // The first bare "--" is dropped; any later one goes to the program like other text.
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const size_t eq = arg.find('=');
    // The argument starts with two dashes, so an equals sign is at position 2 or later and the
    // subtraction cannot go below zero. The first one divides: "--dump-screen=a=b" has the value
    // "a=b".
    const std::string_view name =
        std::string_view(arg).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& s : kOptions) {
      if (s.name == name) entry = &s;
    }
    const std::string shown = "--" + std::string(name);
    if (!entry) {
      // With an equals sign only the name is shown, without the value.
      result.error = "unknown option " + Quoted(eq == std::string::npos ? arg : shown);
      return result;
    }
    std::string value;
    const bool takes_value = !entry->value.empty();
    if (!takes_value) {
      if (eq != std::string::npos) {
        result.error = "option " + Quoted(shown) + " takes no value";
        return result;
      }
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (entry->value_optional) {
      // Alone: what follows is not its value.
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      // Takes the next argument as the value and skips it in the loop. A value that itself starts
      // with "--" has to be joined with an equals sign, since "--date --hold" counts as a missing
      // value.
      value = args[++i];
    } else {
      result.error = "option " + Quoted(shown) + " needs a value";
      return result;
    }
    // An empty value passes only for an option whose value is optional and that stands without an
    // equals sign.
    if (takes_value && value.empty() && (eq != std::string::npos || !entry->value_optional)) {
      result.error = "option " + Quoted(shown) + " needs a value, not an empty one";
      return result;
    }
    // Flags may be repeated, as setting them twice changes nothing. This test has to come before
    // the name is added to `seen`, or the first use would count as a repeat.
    if (takes_value && !entry->repeatable &&
        std::find(seen.begin(), seen.end(), entry->name) != seen.end()) {
      result.error = "option " + Quoted(shown) + " given more than once";
      return result;
    }
    // The view refers to the name in the constant table, not to the argument's text.
    seen.push_back(entry->name);
    if (const std::string expected = entry->apply(o, value); !expected.empty()) {
      result.error =
          "invalid value " + Quoted(value) + " for option " + Quoted(shown) + ": " + expected;
      return result;
    }
  }
  // Built after the loop, when the program's arguments are complete. Its error, empty on success,
  // becomes the error of the whole parse.
  CommandTail tail = MakeCommandTail(o.program_args);
  o.command_tail = std::move(tail.cp437);
  result.error = std::move(tail.error);
  return result;
}

}  // namespace host
