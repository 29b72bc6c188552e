#include "platform/host/options.h"

#include "platform/pc/video_modes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace host {
namespace {

// Digits only, at most `max_digits` of them.
std::optional<uint64_t> ParseDigits(std::string_view s, size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  return v;
}

struct OptionEntry {
  std::string_view name;  // without the leading "--"
  bool takes_value;
  bool repeatable;
  // Stores the value; returns what the value should have been when it is bad.
  std::string (*apply)(Options& o, const std::string& value);
};

std::string ApplyDate(Options& o, const std::string& v) {
  o.date = ParseDate(v);
  return o.date ? "" : "expected YYYY-MM-DD, a date from 1980-01-01 to 2099-12-31";
}

std::string ApplyTime(Options& o, const std::string& v) {
  o.time = ParseTime(v);
  return o.time ? "" : "expected HH:MM or HH:MM:SS, from 00:00:00 to 23:59:59";
}

// Splits "MS:REST" at the first colon.
bool SplitTimed(const std::string& v, uint64_t& ms, std::string& rest) {
  const size_t colon = v.find(':');
  if (colon == std::string::npos) return false;
  const auto parsed = ParseMilliseconds(v.substr(0, colon));
  if (!parsed) return false;
  ms = *parsed;
  rest = v.substr(colon + 1);
  return true;
}

std::string ApplyKey(Options& o, const std::string& v) {
  uint64_t ms;
  std::string name;
  if (SplitTimed(v, ms, name)) {
    if (const auto key = ParseKeyName(name)) {
      o.keys.push_back({ms, *key});
      return "";
    }
  }
  return "expected MS:NAME with a key name from --help";
}

std::string ApplyScreenshot(Options& o, const std::string& v) {
  uint64_t ms;
  std::string path;
  if (SplitTimed(v, ms, path) && !path.empty()) {
    o.screenshots.push_back({ms, path});
    return "";
  }
  return "expected MS:FILE";
}

std::string ApplyDumpScreen(Options& o, const std::string& v) {
  o.dump_screen = v;
  return "";
}

std::string ApplyStartupMode(Options& o, const std::string& v) {
  const auto n = ParseDigits(v, 3);
  if (n && pc::IsStartupMode(uint16_t(*n))) {
    o.startup_mode = uint16_t(*n);
    return "";
  }
  return "expected one of " + pc::StartupModeList();
}

std::string ApplyMaxTime(Options& o, const std::string& v) {
  const auto ms = ParseMilliseconds(v);
  if (ms && *ms > 0) {
    o.max_time_ms = *ms;
    return "";
  }
  return "expected milliseconds, 1 or more";
}

std::string ApplyScale(Options& o, const std::string& v) {
  const auto n = ParseDigits(v, 2);
  if (n && *n >= 1 && *n <= uint64_t(kMaxScale)) {
    o.scale = int(*n);
    return "";
  }
  return "expected a whole number from 1 to " + std::to_string(kMaxScale);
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

constexpr OptionEntry kOptions[] = {
    {"headless", false, false, SetHeadless},
    {"date", true, false, ApplyDate},
    {"time", true, false, ApplyTime},
    {"key", true, true, ApplyKey},
    {"screenshot", true, true, ApplyScreenshot},
    {"dump-screen", true, false, ApplyDumpScreen},
    {"startup-mode", true, false, ApplyStartupMode},
    {"max-time", true, false, ApplyMaxTime},
    {"scale", true, false, ApplyScale},
    {"fullscreen", false, false, SetFullscreen},
    {"help", false, false, SetHelp},
    {"version", false, false, SetVersion},
};

}  // namespace

std::string Quoted(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  for (const char c : s) {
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
  const auto v = ParseDigits(text, 12);
  if (!v || *v > kMaxMilliseconds) return std::nullopt;
  return v;
}

std::optional<pc::DosDate> ParseDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto y = ParseDigits(std::string_view(text).substr(0, 4), 4);
  const auto m = ParseDigits(std::string_view(text).substr(5, 2), 2);
  const auto d = ParseDigits(std::string_view(text).substr(8, 2), 2);
  if (!y || !m || !d) return std::nullopt;
  if (*y < 1980 || *y > 2099 || *m < 1 || *m > 12) return std::nullopt;
  if (*d < 1 || *d > uint64_t(pc::DaysInMonth(int(*y), int(*m)))) return std::nullopt;
  pc::DosDate date{uint16_t(*y), uint8_t(*m), uint8_t(*d), 0};
  date.day_of_week = pc::DayOfWeek(date.year, date.month, date.day);
  return date;
}

std::optional<pc::DosTime> ParseTime(const std::string& text) {
  const std::string_view s(text);
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto h = ParseDigits(s.substr(0, colon), 2);
  const std::string_view rest = s.substr(colon + 1);
  if (rest.size() != 2 && rest.size() != 5) return std::nullopt;
  const auto m = ParseDigits(rest.substr(0, 2), 2);
  std::optional<uint64_t> sec = 0;
  if (rest.size() == 5) {
    if (rest[2] != ':') return std::nullopt;
    sec = ParseDigits(rest.substr(3, 2), 2);
  }
  if (!h || !m || !sec || *h > 23 || *m > 59 || *sec > 59) return std::nullopt;
  return pc::DosTime{uint8_t(*h), uint8_t(*m), uint8_t(*sec), 0};
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  std::vector<std::string_view> seen;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.rfind("--", 0) != 0) {
      o.program_args.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const size_t eq = arg.find('=');
    const std::string_view name =
        std::string_view(arg).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& s : kOptions) {
      if (s.name == name) entry = &s;
    }
    const std::string shown = "--" + std::string(name);
    if (!entry) {
      result.error = "unknown option " + Quoted(eq == std::string::npos ? arg : shown);
      return result;
    }
    std::string value;
    if (!entry->takes_value) {
      if (eq != std::string::npos) {
        result.error = "option " + Quoted(shown) + " takes no value";
        return result;
      }
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      value = args[++i];
    } else {
      result.error = "option " + Quoted(shown) + " needs a value";
      return result;
    }
    if (entry->takes_value && value.empty()) {
      result.error = "option " + Quoted(shown) + " needs a value, not an empty one";
      return result;
    }
    if (entry->takes_value && !entry->repeatable &&
        std::find(seen.begin(), seen.end(), entry->name) != seen.end()) {
      result.error = "option " + Quoted(shown) + " given more than once";
      return result;
    }
    seen.push_back(entry->name);
    if (const std::string expected = entry->apply(o, value); !expected.empty()) {
      result.error =
          "invalid value " + Quoted(value) + " for option " + Quoted(shown) + ": " + expected;
      return result;
    }
  }
  for (size_t i = 0; i < o.program_args.size(); ++i) {
    if (i > 0) o.command_tail += ' ';
    o.command_tail += o.program_args[i];
  }
  if (o.command_tail.size() > kMaxCommandTail) {
    result.error = "the program's command line has " + std::to_string(o.command_tail.size()) +
                   " characters; DOS allows at most " + std::to_string(kMaxCommandTail);
  }
  return result;
}

}  // namespace host
