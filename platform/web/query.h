// SPDX-License-Identifier: GPL-2.0-or-later
// The page's address query as host options: `date`, `time` and
// `startup-mode` with the command line's syntax and checks, and each `arg`
// one argument of the program (tika.html?date=1995-03-05&arg=1996).
#pragma once

#include <string>
#include <vector>

#include "platform/host/options.h"

namespace web {

struct QueryParameter {
  std::string name;  // decoded, as URLSearchParams gives them
  std::string value;
};

// The parameters in the page's order: the same options as the command line
// `--date=... --time=... --startup-mode=... -- ARG...`, or the command line's
// error for them; a parameter the page does not take is an error too.
host::ParseResult ParseQuery(const std::vector<QueryParameter>& query);

}  // namespace web
