// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/fake_wall_clock.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/spawn.h"

namespace testing_support {
namespace {

// Writes a small C library to disk and compiles it, so that a program run with it preloaded reads
// a made-up wall clock. The library's clock_gettime, time and gettimeofday all go through
// FakeRealtime, which adds the monotonic time elapsed since its first call to the start from the
// environment, then each jump whose moment has come. With a start of 1000 s and a jump of 3600 s
// after 5000 ms, a read 6 s in gives 4606 s. Unset variables count as 0, so a jump without a size
// changes nothing.
constexpr const char* kShimSource = R"(
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

static int (*real_clock_gettime)(clockid_t, struct timespec*);
static long long start_ns = -1, base_ns, jump_after_ns, jump_ns, jump2_after_ns, jump2_ns;

static long long Env(const char* name) {
  const char* v = getenv(name);
  return v ? atoll(v) : 0;
}

static long long Monotonic(void) {
  struct timespec ts;
  real_clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long long FakeRealtime(void) {
  if (!real_clock_gettime)
    real_clock_gettime = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
  if (start_ns < 0) {
    start_ns = Monotonic();
    base_ns = Env("TU_FAKE_WALL_START_S") * 1000000000LL;
    jump_after_ns = Env("TU_FAKE_WALL_JUMP_AFTER_MS") * 1000000LL;
    jump_ns = Env("TU_FAKE_WALL_JUMP_S") * 1000000000LL;
    jump2_after_ns = Env("TU_FAKE_WALL_JUMP2_AFTER_MS") * 1000000LL;
    jump2_ns = Env("TU_FAKE_WALL_JUMP2_S") * 1000000000LL;
  }
  const long long elapsed = Monotonic() - start_ns;
  return base_ns + elapsed + (elapsed >= jump_after_ns ? jump_ns : 0) +
         (elapsed >= jump2_after_ns ? jump2_ns : 0);
}

int clock_gettime(clockid_t id, struct timespec* ts) {
  if (!real_clock_gettime)
    real_clock_gettime = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
  if (id != CLOCK_REALTIME && id != CLOCK_REALTIME_COARSE) return real_clock_gettime(id, ts);
  const long long t = FakeRealtime();
  ts->tv_sec = t / 1000000000LL;
  ts->tv_nsec = t % 1000000000LL;
  return 0;
}

time_t time(time_t* out) {
  const time_t t = (time_t)(FakeRealtime() / 1000000000LL);
  if (out) *out = t;
  return t;
}

int gettimeofday(struct timeval* tv, void* tz) {
  (void)tz;
  const long long t = FakeRealtime();
  tv->tv_sec = t / 1000000000LL;
  tv->tv_usec = (t % 1000000000LL) / 1000;
  return 0;
}
)";

}  // namespace

// The compiler is looked up before anything is written, so without one `dir` stays untouched. Each
// failing return sets `why` first.
std::optional<std::string> BuildFakeWallClock(const std::string& dir, std::string& why) {
  const std::string cc = FindInPath("cc");
  if (cc.empty()) {
    why = "no C compiler to build the wall-clock shim";
    return std::nullopt;
  }
  const std::string source = dir + "/fake_wall_clock.c";
  const std::string library = dir + "/libfakewall.so";
  std::FILE* f = std::fopen(source.c_str(), "w");
  if (!f) {
    why = "cannot write " + source;
    return std::nullopt;
  }
  std::fputs(kShimSource, f);
  std::fclose(f);
  // Preloading needs a shared object, hence -shared and -fPIC; -ldl serves the dlsym call that
  // finds the real clock_gettime.
  const std::string command = cc + " -shared -fPIC -O1 -o " + library + " " + source + " -ldl";
  if (std::system(command.c_str()) != 0) {
    why = "the wall-clock shim did not build: " + command;
    return std::nullopt;
  }
  return library;
}

}  // namespace testing_support
