// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/query.h"

#include <array>
#include <string_view>

namespace web {
namespace {

// The host options a page takes; the others (keys, screenshots, ...) have no
// meaning there.
constexpr std::array<std::string_view, 3> kOptionParameters{"date", "time", "startup-mode"};
constexpr std::string_view kArgumentParameter = "arg";

bool IsOptionParameter(std::string_view name) {
  for (const std::string_view o : kOptionParameters) {
    if (o == name) return true;
  }
  return false;
}

}  // namespace

host::ParseResult ParseQuery(const std::vector<QueryParameter>& query) {
  std::vector<std::string> args;
  std::vector<std::string> program_args;
  for (const QueryParameter& p : query) {
    if (p.name == kArgumentParameter) {
      program_args.push_back(p.value);
    } else if (IsOptionParameter(p.name)) {
      args.push_back("--" + p.name + "=" + p.value);
    } else {
      host::ParseResult result;
      result.error = "unknown parameter " + host::Quoted(p.name) +
                     " in the address; the page takes date, time, startup-mode and arg";
      return result;
    }
  }
  args.push_back("--");
  args.insert(args.end(), program_args.begin(), program_args.end());
  return host::ParseOptions(args);
}

}  // namespace web
