// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/query.h"

#include <array>
#include <optional>

namespace web {
namespace {

// The host options a page takes; the others (keys, screenshots, ...) have no
// meaning there.
constexpr std::array<std::string_view, 3> kOptionParameters{"date", "time", "startup-mode"};
// Kept apart from the option names because it may repeat and its values go after the "--", not
// into an option.
constexpr std::string_view kArgumentParameter = "arg";
constexpr std::string_view kTaken = "date, time, startup-mode and arg";

bool IsOptionParameter(std::string_view name) {
  for (const std::string_view o : kOptionParameters) {
    if (o == name) return true;
  }
  return false;
}

bool IsHostOption(std::string_view name) {
  for (const host::OptionEntry& o : host::HostOptions()) {
    if (o.name == name) return true;
  }
  return false;
}

// Takes either letter case. A character that is no hex digit gives nothing, which the decoder must
// tell apart from the digit 0.
std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// Carries the notes gathered before the refusal along with the error, so the caller can still
// print them.
QueryResult Refused(std::string error, std::vector<std::string> notes) {
  QueryResult result;
  result.parsed.error = std::move(error);
  result.notes = std::move(notes);
  return result;
}

}  // namespace

std::string DecodeQueryComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
      continue;
    }
    // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, "A", while the "%" of
    // "50%" or "%4g" falls through and is copied as it stands.
    if (c == '%' && i + 2 < text.size()) {
      const std::optional<int> high = HexDigit(text[i + 1]);
      const std::optional<int> low = HexDigit(text[i + 2]);
      if (high && low) {
        out += char(*high * 16 + *low);
        // With the loop's own step this passes all three characters, so a decoded "%" is never
        // decoded a second time: "%2541" becomes "%41".
        i += 2;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// Sorts the parameters into options and program arguments, then puts them together as one command
// line for host::ParseOptions. The first refused parameter ends the loop.
QueryResult ParseQuery(const std::vector<QueryParameter>& query) {
  std::vector<std::string> args;
  std::vector<std::string> program_args;
  std::vector<std::string> notes;
  for (const QueryParameter& p : query) {
    // Names are decoded before they are compared, so "%61rg" counts as "arg".
    const std::string name = DecodeQueryComponent(p.name);
    const std::string value = DecodeQueryComponent(p.value);
    const bool argument = name == kArgumentParameter;
    if (!argument && !IsOptionParameter(name)) {
      if (IsHostOption(name)) {
        return Refused("the page does not take the option " + host::Quoted(name) +
                           " of the command line; its address takes " + std::string(kTaken),
                       std::move(notes));
      }
      notes.push_back("ignoring the parameter " + host::Quoted(name) +
                      " in the address; the page takes " + std::string(kTaken));
      continue;
    }
    // A C string ends at a NUL: no command line can carry one.
    if (value.find('\0') != std::string::npos) {
      return Refused("the value " + host::Quoted(value) + " of the parameter " +
                         host::Quoted(name) +
                         " holds a NUL character (%00), which no command line can carry",
                     std::move(notes));
    }
    if (argument) {
      program_args.push_back(value);
    } else {
      // Name and value stay one string, so a value that itself begins with dashes remains part of
      // its option.
      args.push_back("--" + name + "=" + value);
    }
  }
  // Added after the loop, so an "arg" may stand before an option in the address:
  // arg=1996&date=1995-03-05 becomes --date=1995-03-05 -- 1996.
  args.push_back("--");
  args.insert(args.end(), program_args.begin(), program_args.end());
  return QueryResult{host::ParseOptions(args), std::move(notes)};
}

}  // namespace web
