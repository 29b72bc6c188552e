// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzzes the host's command-line parser. The input is split at NUL bytes into
// arguments. For every input:
//   - ParseOptions never crashes and gives either options or an error of one
//     line (no line break, not empty) that names an option ("--...") or the
//     program's command line;
//   - which arguments reach the program follows the rule of the command line
//     (modelled here: "--" ends the options, an option that takes a value
//     without "=" takes the next argument unless that starts with "--");
//   - accepted values are in range (dates with the right weekday, times,
//     modes, scale, milliseconds, key names), and the options written back as
//     a canonical command line parse to the same options;
//   - ParseDate, ParseTime, ParseMilliseconds and ParseKeyName applied to the
//     whole input agree with references written here from the formats.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_mapping.h"
#include "platform/host/key_names.h"
#include "platform/host/options.h"
#include "platform/window/sdl_keys.h"

namespace {

// A view into the string that LLVMFuzzerTestOneInput holds for one call. It lets Fail print the
// raw input from any depth, and it may be read only until that call returns.
std::string_view current_input;

// Aborts so that the fuzzing engine records the input as a crash. As it never returns, KeyName can
// end with a call to it and needs no result there.
[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s %s\ninput (%zu bytes):", what, detail.c_str(),
               current_input.size());
  // The unsigned type matters: with a signed char, bytes from 80h up would be sign-extended and
  // print as FFFFFF80 and so on.
  for (unsigned char c : current_input) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// compare clamps the range to the length of s, so a string shorter than p compares unequal and
// nothing is read past its end.
bool StartsWith(const std::string& s, std::string_view p) {
  return s.compare(0, p.size(), p) == 0;
}

// True for an empty string, so callers settle the length first.
bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Has no overflow check; the callers pass at most four characters, already known to be digits.
unsigned Number(std::string_view s) {
  unsigned v = 0;
  for (char c : s) v = v * 10 + unsigned(c - '0');
  return v;
}

// ---- References for the value formats --------------------------------------

bool GregorianLeap(unsigned y) {
  return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
}

// m must be 1..12 because it indexes the table. Callers test the month earlier in the same ||
// chain, which stops before this call when the month is bad.
unsigned DaysIn(unsigned y, unsigned m) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && GregorianLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1 January 1980 (a Tuesday), counted day by day in years and months.
unsigned WeekdayOf(unsigned y, unsigned m, unsigned d) {
  unsigned days = 0;
  // Adds nothing for a year before 1980, so the result holds only from 1980 on; callers check the
  // range first.
  for (unsigned yy = 1980; yy < y; ++yy) days += GregorianLeap(yy) ? 366 : 365;
  for (unsigned mm = 1; mm < m; ++mm) days += DaysIn(y, mm);
  days += d - 1;
  // Sunday is 0, so the Tuesday at day 0 needs the offset 2. For 1 March 1980, days is 31 + 29 + 0
  // = 60, and 62 % 7 = 6, a Saturday.
  return (days + 2) % 7;
}

struct Date {
  unsigned y, m, d;
};
std::optional<Date> ReferenceDate(std::string_view s) {
  // The length is tested first so that the two index reads stay inside the string. Months and days
  // therefore need their leading zero: "2024-3-05" is rejected.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const std::string_view ys = s.substr(0, 4), ms = s.substr(5, 2), ds = s.substr(8, 2);
  if (!AllDigits(ys) || !AllDigits(ms) || !AllDigits(ds)) return std::nullopt;
  const Date d{Number(ys), Number(ms), Number(ds)};
  // DaysIn comes last, once the month is known to be valid. "2023-02-29" fails here, as 29 is
  // above 28.
  if (d.y < 1980 || d.y > 2099 || d.m < 1 || d.m > 12 || d.d < 1 || d.d > DaysIn(d.y, d.m))
    return std::nullopt;
  return d;
}

struct Time {
  unsigned h, m, s;
};
// H:MM, HH:MM, H:MM:SS or HH:MM:SS.
std::optional<Time> ReferenceTime(std::string_view s) {
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return std::nullopt;
  const std::string_view hs = s.substr(0, colon), rest = s.substr(colon + 1);
  // Seconds left out count as 0. "7:05" splits at index 1 into "7" and "05" and gives 7, 5, 0.
  std::string_view ms, ss = "0";
  if (rest.size() == 2) {
    ms = rest;
  } else if (rest.size() == 5 && rest[2] == ':') {
    ms = rest.substr(0, 2);
    ss = rest.substr(3);
  } else {
    return std::nullopt;
  }
  // Also catches a misplaced colon that got past the length test: "1:2:" leaves "2:" as the
  // minutes.
  if (!AllDigits(hs) || !AllDigits(ms) || !AllDigits(ss)) return std::nullopt;
  const Time t{Number(hs), Number(ms), Number(ss)};
  if (t.h > 23 || t.m > 59 || t.s > 59) return std::nullopt;
  return t;
}

// Digits, any number of leading zeros, then at most 12 digits.
std::optional<uint64_t> ReferenceMilliseconds(std::string_view s) {
  // Emptiness needs its own test because AllDigits accepts an empty string.
  if (s.empty() || !AllDigits(s)) return std::nullopt;
  const size_t first = s.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  // Only digits after the leading zeros count: "0001500" has first = 3 and four digits left,
  // giving 1500. Twelve digits fit easily in 64 bits.
  if (s.size() - first > 12) return std::nullopt;
  // strtoull needs a terminating NUL, which a string_view does not promise, hence the copy.
  return std::strtoull(std::string(s.substr(first)).c_str(), nullptr, 10);
}

// ---- The rule of the command line ---------------------------------------------

bool TakesValue(std::string_view name) {
  // Reads the host's own option table, so a new option is modelled without a change here. A name
  // not in the table counts as taking no value.
  for (const host::OptionEntry& o : host::HostOptions()) {
    if (o.name == name) return !o.value.empty();
  }
  return false;
}

// The arguments that reach the program, for a command line that parses.
std::vector<std::string> ProgramArguments(const std::vector<std::string>& args) {
  std::vector<std::string> program;
  bool ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A single "-" or "-x" goes to the program as it stands. After the "--" marker everything
    // does, including a further "--".
    if (ended || !StartsWith(a, "--")) {
      program.push_back(a);
    } else if (a == "--") {
      ended = true;
    } else if (a.find('=') == std::string::npos && TakesValue(std::string_view(a).substr(2))) {
      // No check that a next argument exists or is fit to be a value: CheckOptions calls this only
      // after the parse succeeded, and running past the end merely ends the loop.
      ++i;  // its value
    }
  }
  return program;
}

// Searches the name table backwards by parsing each name and comparing keys. When several names
// give the same key the first one wins, which is enough for the round trip because SameOptions
// compares keys, not names.
std::string KeyName(const host::HostKey& key) {
  for (const host::NamedKey& k : host::KeyNames()) {
    if (host::ParseKeyName(k.name) == key) return std::string(k.name);
  }
  Fail("a key without a name");
}

// Pads to two digits, as the date format demands: 3 becomes "03".
std::string Two(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u", v);
  return b;
}

// The options as a command line of their canonical forms.
std::vector<std::string> Canonical(const host::Options& o) {
  // Values are written as "--name=value", never as a separate argument, so a path that itself
  // starts with "--" is still read as a value. Keys and screenshots keep their order, which
  // SameOptions compares.
  std::vector<std::string> a;
  if (o.headless) a.push_back("--headless");
  if (o.date) {
    a.push_back("--date=" + std::to_string(o.date->year) + "-" + Two(o.date->month) + "-" +
                Two(o.date->day));
  }
  if (o.time) {
    a.push_back("--time=" + Two(o.time->hour) + ":" + Two(o.time->minute) + ":" +
                Two(o.time->second));
  }
  for (const auto& k : o.keys) a.push_back("--key=" + std::to_string(k.ms) + ":" + KeyName(k.key));
  for (const auto& s : o.screenshots)
    a.push_back("--screenshot=" + std::to_string(s.ms) + ":" + s.path);
  if (o.dump_screen) a.push_back("--dump-screen=" + *o.dump_screen);
  a.push_back("--startup-mode=" + std::to_string(o.startup_mode));
  // Written only if it was given, since SameOptions compares max_time_given as well as the time.
  if (o.max_time_given) a.push_back("--max-time=" + std::to_string(o.max_time_ms));
  if (o.hold) a.push_back("--hold");
  if (!o.renderer.empty()) a.push_back("--renderer=" + o.renderer);
  if (o.scale) a.push_back("--scale=" + std::to_string(*o.scale));
  if (o.fullscreen) a.push_back("--fullscreen");
  if (o.help) a.push_back("--help");
  if (o.version) a.push_back("--version");
  // Always present, so that program arguments starting with "--" are not taken for host options.
  a.push_back("--");
  a.insert(a.end(), o.program_args.begin(), o.program_args.end());
  return a;
}

bool SameOptions(const host::Options& a, const host::Options& b) {
  auto same_date = [](const std::optional<pc::DosDate>& x, const std::optional<pc::DosDate>& y) {
    // Once both sides agree on has_value, an empty x means both are empty, so the dereferences are
    // reached only when both hold a date.
    return x.has_value() == y.has_value() &&
           (!x || (x->year == y->year && x->month == y->month && x->day == y->day &&
                   x->day_of_week == y->day_of_week));
  };
  auto same_time = [](const std::optional<pc::DosTime>& x, const std::optional<pc::DosTime>& y) {
    return x.has_value() == y.has_value() &&
           (!x || (x->hour == y->hour && x->minute == y->minute && x->second == y->second &&
                   x->hundredths == y->hundredths));
  };
  // Equal sizes must be established first, because the loops index b with the bounds of a.
  if (a.keys.size() != b.keys.size() || a.screenshots.size() != b.screenshots.size()) return false;
  for (size_t i = 0; i < a.keys.size(); ++i) {
    if (a.keys[i].ms != b.keys[i].ms || !(a.keys[i].key == b.keys[i].key)) return false;
  }
  for (size_t i = 0; i < a.screenshots.size(); ++i) {
    if (a.screenshots[i].ms != b.screenshots[i].ms ||
        a.screenshots[i].path != b.screenshots[i].path)
      return false;
  }
  return a.headless == b.headless && same_date(a.date, b.date) && same_time(a.time, b.time) &&
         a.dump_screen == b.dump_screen && a.startup_mode == b.startup_mode &&
         a.max_time_ms == b.max_time_ms && a.max_time_given == b.max_time_given &&
         a.hold == b.hold && a.renderer == b.renderer && a.scale == b.scale &&
         a.fullscreen == b.fullscreen && a.help == b.help && a.version == b.version &&
         a.program_args == b.program_args && a.command_tail == b.command_tail;
}

// Checks one argument list: a rejected one only for its message, an accepted one against the
// model, the ranges and finally a round trip through Canonical.
void CheckOptions(const std::vector<std::string>& args) {
  const host::ParseResult r = host::ParseOptions(args);
  // The second parse would expose state carried over from the first.
  const host::ParseResult again = host::ParseOptions(args);
  if (r.error != again.error) Fail("two parses of the same arguments differ");
  if (!r.ok()) {
    if (r.error.find('\n') != std::string::npos || r.error.find('\r') != std::string::npos)
      Fail("the error message is more than one line:", r.error);
    if (r.error.find("--") == std::string::npos &&
        r.error.find("command line") == std::string::npos)
      Fail("the error message names no option:", r.error);
    return;
  }
  const host::Options& o = r.options;
  if (o.program_args != ProgramArguments(args)) Fail("the wrong arguments reach the program");
  std::string tail;
  for (size_t i = 0; i < o.program_args.size(); ++i) tail += (i ? " " : "") + o.program_args[i];
  // Code page 437 has one byte for each character: ASCII stays as it is, and
  // a tail is never longer than its UTF-8.
  const bool ascii =
      std::all_of(tail.begin(), tail.end(), [](char c) { return uint8_t(c) < 0x80; });
  // ASCII tails must match exactly; for others the bytes differ by encoding, so only the length is
  // compared.
  if (ascii ? o.command_tail != tail : o.command_tail.size() > tail.size())
    Fail("the command tail is not the program's arguments joined");
  if (o.command_tail.size() > host::kMaxCommandTail) Fail("a command tail longer than DOS allows");
  if (o.date) {
    const pc::DosDate& d = *o.date;
    if (d.year < 1980 || d.year > 2099 || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > DaysIn(d.year, d.month))
      Fail("an impossible date was accepted");
    if (d.day_of_week != WeekdayOf(d.year, d.month, d.day)) Fail("the wrong weekday");
  }
  if (o.time && (o.time->hour > 23 || o.time->minute > 59 || o.time->second > 59))
    Fail("an impossible time was accepted");
  // 259 is mode 3 plus 256, the mark the text console uses for more than 25 rows.
  static constexpr uint16_t kModes[] = {0, 1, 2, 3, 7, 259, 18, 19};
  if (std::find(std::begin(kModes), std::end(kModes), o.startup_mode) == std::end(kModes))
    Fail("an unknown start-up mode was accepted");
  // The limit must be at least 1, while key and screenshot times may be 0.
  if (o.max_time_ms < 1 || o.max_time_ms > host::kMaxMilliseconds) Fail("--max-time out of range");
  if (o.scale && (*o.scale < 1 || *o.scale > host::kMaxScale)) Fail("--scale out of range");
  if (!o.renderer.empty() && o.renderer != "auto" && o.renderer != "gpu" && o.renderer != "cpu")
    Fail("an unknown --renderer accepted:", o.renderer);
  for (const auto& k : o.keys) {
    if (k.ms > host::kMaxMilliseconds) Fail("a key time out of range");
    if (!host::ParseKeyName(KeyName(k.key))) Fail("a key that has no name");
  }
  for (const auto& s : o.screenshots) {
    if (s.ms > host::kMaxMilliseconds || s.path.empty()) Fail("a bad screenshot entry");
  }
  if (o.dump_screen && o.dump_screen->empty()) Fail("an empty dump path was accepted");

  // Comes after the range checks, so a bad value is reported by its own message rather than as a
  // failed round trip.
  const host::ParseResult round = host::ParseOptions(Canonical(o));
  if (!round.ok()) Fail("the canonical form does not parse:", round.error);
  if (!SameOptions(o, round.options)) Fail("the canonical form parses to other options");
}

// Takes the whole input as one value, NUL bytes included. Each pair must first agree on
// acceptance, which makes the later dereference of the reference result valid.
void CheckValues(const std::string& s) {
  const auto date = host::ParseDate(s);
  const auto want_date = ReferenceDate(s);
  if (date.has_value() != want_date.has_value()) Fail("ParseDate accepts or rejects wrongly");
  if (date &&
      (date->year != want_date->y || date->month != want_date->m || date->day != want_date->d ||
       date->day_of_week != WeekdayOf(want_date->y, want_date->m, want_date->d)))
    Fail("ParseDate gives the wrong date");

  const auto time = host::ParseTime(s);
  const auto want_time = ReferenceTime(s);
  if (time.has_value() != want_time.has_value()) Fail("ParseTime accepts or rejects wrongly");
  if (time && (time->hour != want_time->h || time->minute != want_time->m ||
               time->second != want_time->s || time->hundredths != 0))
    Fail("ParseTime gives the wrong time");

  const auto ms = host::ParseMilliseconds(s);
  const auto want_ms = ReferenceMilliseconds(s);
  // Compares the optionals themselves: two rejections are equal, and so are two equal numbers.
  if (ms != want_ms) Fail("ParseMilliseconds");

  bool named = false;
  for (const host::NamedKey& k : host::KeyNames()) named = named || k.name == s;
  // Exactly the spellings in the table may be accepted, and all of them must be.
  if (host::ParseKeyName(s).has_value() != named) Fail("ParseKeyName");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Must be set before the first check, as Fail reads it.
  current_input = input;
  std::vector<std::string> args;
  size_t start = 0;
  // n NUL bytes give n + 1 arguments, empty ones included: "a", NUL, NUL, "b" becomes "a", "",
  // "b", and an empty input becomes one empty argument.
  for (;;) {
    const size_t nul = input.find('\0', start);
    args.push_back(input.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  CheckOptions(args);
  CheckValues(input);
  // The window's and the browser's key mappings take any key, modifiers and
  // text.
  if (size >= 10) {
    // The first ten bytes are 4 + 4 + 2 for these three values; memcpy is used because data need
    // not be aligned for them. The text after them may be empty.
    int32_t scancode, sym;
    uint16_t mod;
    __builtin_memcpy(&scancode, data, 4);
    __builtin_memcpy(&sym, data + 4, 4);
    __builtin_memcpy(&mod, data + 8, 2);
    const std::string_view text(input.data() + 10, size - 10);
    (void)host::KeyFromSdl(scancode, sym, mod, text);
    // With an odd length the second half gets the extra byte: 5 splits into 2 and 3. Both
    // mappings' results are dropped, so only a crash or a sanitizer report can fail here.
    const size_t half = text.size() / 2;
    (void)host::KeyFromBrowser(text.substr(0, half), text.substr(half), mod & 1, mod & 2, mod & 4);
  }
  return 0;
}
