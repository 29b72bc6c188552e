// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>

// Prepares and starts child processes for tests. FindInPath gives a path that can serve as
// args[0], EnvironmentWith gives a list for `env`, and SpawnQuietly starts the child with its
// output discarded. It does not wait for the child, so reaping it is up to the caller.
extern char** environ;

namespace testing_support {
namespace {

std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

}  // namespace

// `drop` filters only inherited variables: a name in both lists keeps its entry from `add`.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& add,
                                         const std::vector<std::string>& drop) {
  std::vector<std::string> env = add;
  for (char** e = environ; *e; ++e) {
    const std::string name = NameOf(*e);
    bool dropped = false;
    for (const std::string& d : drop) dropped = dropped || d == name;
    for (const std::string& a : add) dropped = dropped || NameOf(a) == name;
    if (!dropped) env.push_back(*e);
  }
  return env;
}

pid_t SpawnQuietly(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // posix_spawn wants pointers to non-const characters, hence the copies, which must not change
  // once their pointers are taken.
  std::vector<std::string> arg_storage = args, env_storage = env;
  std::vector<char*> argv, envp;
  for (std::string& a : arg_storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_storage) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn does not search PATH, and on failure `pid` may be unspecified, so it is reset.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With <=, the empty entry after a trailing colon is tried as well; an empty entry means the
  // current folder.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

}  // namespace testing_support
