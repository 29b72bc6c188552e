// SPDX-License-Identifier: GPL-2.0-or-later
// The page's address query as host options: `date`, `time` and
// `startup-mode` with the command line's syntax and checks, and each `arg`
// one argument of the program (tika.html?date=1995-03-05&arg=1996).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/options.h"

namespace web {

struct QueryParameter {
  // As the address has them: percent-encoded, "+" for a blank.
  std::string name;
  std::string value;
};

struct QueryResult {
  host::ParseResult parsed;
  // Lines for the browser's console: the parameters that were ignored.
  std::vector<std::string> notes;
};

// The parameters in the page's order: the same options as the command line
// `--date=... --time=... --startup-mode=... -- ARG...`, or the command line's
// error for them. A host option the page does not take (`key`, ...) and a
// value holding a NUL (%00) are errors; any other parameter (`fbclid`,
// `utm_source`, ... that links from other sites add) is ignored with a note.
QueryResult ParseQuery(const std::vector<QueryParameter>& query);

// A name or value of an address's query decoded as the browser's
// URLSearchParams does: "+" is a blank, %XX the byte XX, any other "%" stays.
std::string DecodeQueryComponent(std::string_view text);

}  // namespace web
