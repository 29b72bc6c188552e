// SPDX-License-Identifier: GPL-2.0-or-later
// Starting a process that a test leaves running for a while (a server, a
// program in a window), with an environment of the test's choosing.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

// This process's environment (NAME=VALUE entries) without the variables
// named in `drop` and those `add` sets, with `add` in front.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& add,
                                         const std::vector<std::string>& drop = {});

// Starts `args` (args[0] the binary's path) with the environment `env` and
// its standard output and error on /dev/null; its pid, or -1.
pid_t SpawnQuietly(const std::vector<std::string>& args, const std::vector<std::string>& env);

// The executable `name` in PATH; empty when there is none.
std::string FindInPath(const std::string& name);

}  // namespace testing_support
