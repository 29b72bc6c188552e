// SPDX-License-Identifier: GPL-2.0-or-later
// The real binaries as a user runs them: in a window on an X server of our
// own (Xvfb) and headless. Measures CPU time per wall second in tika's
// steady main loop and in umzug's marquee, peak memory (max RSS) windowed and
// headless, and the time from process start to the first presented frame
// (SDL_RenderPresent, timed by the preloaded libtu_present_probe.so).
//
//   bench_window [--seconds=N] [--display=:N] [--renderer=NAME] [--scale=N]
//
// --renderer sets SDL_RENDER_DRIVER for the programs (opengl, software, ...).
//
// Without --display it starts Xvfb on a free display and ends it afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

long long MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

void SleepUntilNs(long long t) {
  timespec ts{time_t(t / 1'000'000'000LL), long(t % 1'000'000'000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Spawns argv with extra environment entries; stdout and stderr go to /dev/null.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
  std::vector<std::string> env_strings = extra_env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool overridden = false;
    for (const std::string& x : extra_env) {
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) overridden = true;
    }
    if (!overridden) env_strings.push_back(entry);
  }
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env_strings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// CPU time of all threads of a running process, in nanoseconds (sum of
// /proc/PID/task/*/schedstat, first field).
std::optional<long long> CpuNs(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  long long total = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(dir + "/" + e->d_name + "/schedstat");
    long long ns = 0;
    if (f >> ns) total += ns;
  }
  closedir(d);
  return total;
}

int Threads(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  }
  return 0;
}

struct RunResult {
  bool ok = false;
  int exit_code = -1;
  double wall_s = 0;
  double user_s = 0, sys_s = 0;
  long max_rss_kb = 0;
  long voluntary_switches = 0;
  // Steady part, between the two samples.
  double steady_cpu_fraction = -1;
  double steady_seconds = 0;
  int threads = 0;
  long long spawn_ns = 0;
};

// Runs one process to its end; samples its CPU time at `sample_from` and
// `sample_to` seconds after the start when both are given.
RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
              double sample_from = -1, double sample_to = -1) {
  RunResult r;
  r.spawn_ns = MonotonicNs();
  std::vector<std::string> full_env = env;
  full_env.push_back("TU_SPAWN_NS=" + std::to_string(r.spawn_ns));
  const pid_t pid = Spawn(args, full_env);
  if (pid < 0) return r;
  if (sample_from >= 0) {
    SleepUntilNs(r.spawn_ns + (long long)(sample_from * 1e9));
    const long long t0 = MonotonicNs();
    const auto c0 = CpuNs(pid);
    r.threads = Threads(pid);
    SleepUntilNs(r.spawn_ns + (long long)(sample_to * 1e9));
    const long long t1 = MonotonicNs();
    const auto c1 = CpuNs(pid);
    if (c0 && c1) {
      r.steady_seconds = double(t1 - t0) / 1e9;
      r.steady_cpu_fraction = double(*c1 - *c0) / double(t1 - t0);
    }
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.wall_s = double(MonotonicNs() - r.spawn_ns) / 1e9;
  r.ok = WIFEXITED(status);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.user_s = double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  r.sys_s = double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  r.max_rss_kb = usage.ru_maxrss;
  r.voluntary_switches = usage.ru_nvcsw;
  return r;
}

struct PresentLog {
  std::string renderer = "?";
  std::vector<long long> presents;
};

PresentLog ReadPresentLog(const std::string& path) {
  PresentLog log;
  std::ifstream f(path);
  std::string word;
  while (f >> word) {
    if (word == "renderer") {
      f >> log.renderer;
    } else if (word == "present") {
      long long t;
      if (f >> t) log.presents.push_back(t);
    }
  }
  std::remove(path.c_str());
  return log;
}

int CountBetween(const std::vector<long long>& t, long long a, long long b) {
  int n = 0;
  for (long long x : t) n += x >= a && x < b;
  return n;
}

// Starts the program, waits until its log shows the first presented frame,
// then ends it. Returns the time from the spawn to that frame in ms.
std::optional<double> TimeToFirstFrame(const std::vector<std::string>& args,
                                       const std::vector<std::string>& env, const std::string& log) {
  std::remove(log.c_str());
  const long long spawn = MonotonicNs();
  const pid_t pid = Spawn(args, env);
  if (pid < 0) return std::nullopt;
  std::optional<double> result;
  for (int i = 0; i < 3000 && !result; ++i) {
    usleep(1'000);
    std::ifstream f(log);
    std::string word;
    long long v;
    while (!result && f >> word) {
      if (word == "present" && f >> v) result = double(v - spawn) / 1e6;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::remove(log.c_str());
  return result;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The peak memory that bench_headless_rss reports, in KiB.
long HeadlessRssWithoutSdl(const std::string& program, int seconds) {
  const std::string command = std::string(TU_HEADLESS_RSS) + " " + program + " " + std::to_string(seconds);
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  int code = -1;
  long kb = -1;
  if (std::fscanf(p, "%d %ld", &code, &kb) != 2) kb = -1;
  pclose(p);
  return code == 0 ? kb : -1;
}

class Xvfb {
 public:
  bool Start() {
    for (int n = 90; n < 200; ++n) {
      const std::string number = std::to_string(n);
      const std::string socket = std::string("/tmp/.X11-unix/X").append(number);
      if (Exists(socket) || Exists(std::string("/tmp/.X").append(number).append("-lock"))) continue;
      display_ = std::string(":").append(number);
      pid_ = Spawn({"Xvfb", display_, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {});
      if (pid_ < 0) return false;
      for (int i = 0; i < 500; ++i) {
        if (Exists(socket)) return true;
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // lost the race for the display
        usleep(10'000);
      }
      Stop();
    }
    return false;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  ~Xvfb() { Stop(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

std::optional<std::string> Flag(int argc, char** argv, const char* name) {
  const size_t len = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, len) == 0 && argv[i][len] == '=') return std::string(argv[i] + len + 1);
  }
  return std::nullopt;
}

const char* YesNo(bool b) {
  return b ? "yes" : "NO";
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = std::atof(Flag(argc, argv, "--seconds").value_or("10").c_str());
  const std::string bin = TU_BINARY_DIR;
  const std::string tika = bin + "/calendar/tika";
  const std::string umzug = bin + "/notice/umzug";
  const std::string probe = TU_PRESENT_PROBE;

  Xvfb xvfb;
  std::string display;
  if (auto d = Flag(argc, argv, "--display")) {
    display = *d;
  } else if (xvfb.Start()) {
    display = xvfb.display();
  } else {
    std::fprintf(stderr, "bench_window: cannot start Xvfb\n");
    return 2;
  }
  const std::string log = "/tmp/tu_present_" + std::to_string(getpid()) + ".log";
  std::vector<std::string> env = {"DISPLAY=" + display, "LD_PRELOAD=" + probe,
                                  "TU_PRESENT_LOG=" + log};
  // SDL's own hint: which render driver to use (opengl, opengles2, software).
  if (auto r = Flag(argc, argv, "--renderer")) env.push_back("SDL_RENDER_DRIVER=" + *r);
  std::vector<std::string> extra_args;
  if (auto s = Flag(argc, argv, "--scale")) extra_args.push_back("--scale=" + *s);
  bool all_ok = true;

  // tika: greeting, fades and drawing take about 2.6 s; the steady main loop
  // is sampled from 3.5 s for `seconds`.
  const double tika_from = 3.5, tika_to = tika_from + seconds;
  const std::string tika_key = "--key=" + std::to_string(int((tika_to + 0.5) * 1000)) + ":Enter";
  std::vector<std::string> tika_args = {tika, tika_key};
  tika_args.insert(tika_args.end(), extra_args.begin(), extra_args.end());
  tika_args.push_back("1996");
  const RunResult tw = Run(tika_args, env, tika_from, tika_to);
  const PresentLog tl = ReadPresentLog(log);

  // umzug: the marquee starts at once; sampled from 1.5 s.
  const double umzug_from = 1.5, umzug_to = umzug_from + seconds;
  const std::string umzug_key = "--key=" + std::to_string(int((umzug_to + 0.5) * 1000)) + ":Enter";
  std::vector<std::string> umzug_args = {umzug, umzug_key};
  umzug_args.insert(umzug_args.end(), extra_args.begin(), extra_args.end());
  const RunResult uw = Run(umzug_args, env, umzug_from, umzug_to);
  const PresentLog ul = ReadPresentLog(log);

  // Headless: ten virtual minutes of tika, one of umzug.
  const RunResult th = Run({tika, "--headless", "--key=600000:Enter", "--max-time=700000", "1996"}, {});
  const RunResult uh = Run({umzug, "--headless", "--key=60000:Enter"}, {});

  std::printf("\n### Real binaries, windowed under Xvfb (%s renderer) and headless\n\n",
              tl.renderer.c_str());
  std::printf("| figure | measured | target | met |\n|---|---|---|---|\n");

  auto cpu_row = [&](const char* what, const RunResult& r, double target) {
    const bool ok = r.ok && r.exit_code == 0 && r.steady_cpu_fraction >= 0 &&
                    r.steady_cpu_fraction < target;
    all_ok = all_ok && ok;
    std::printf("| %s, CPU per wall second over %.1f s (threads: %d) | %.2f %% of one core | < %.0f %% | %s |\n",
                what, r.steady_seconds, r.threads, r.steady_cpu_fraction * 100, target * 100,
                YesNo(ok));
  };
  cpu_row("tika window, steady main loop", tw, 0.02);
  cpu_row("umzug window, marquee", uw, 0.05);
  std::printf("| tika window, whole run of %.1f s: user + sys | %.3f s + %.3f s (%.2f %%), %.0f wake-ups/s | | |\n",
              tw.wall_s, tw.user_s, tw.sys_s, (tw.user_s + tw.sys_s) / tw.wall_s * 100,
              tw.voluntary_switches / tw.wall_s);
  std::printf("| umzug window, whole run of %.1f s: user + sys | %.3f s + %.3f s (%.2f %%), %.0f wake-ups/s | | |\n",
              uw.wall_s, uw.user_s, uw.sys_s, (uw.user_s + uw.sys_s) / uw.wall_s * 100,
              uw.voluntary_switches / uw.wall_s);

  auto frames_row = [&](const char* what, const PresentLog& l, const RunResult& r, double from,
                        double to) {
    const long long a = r.spawn_ns + (long long)(from * 1e9), b = r.spawn_ns + (long long)(to * 1e9);
    std::printf("| %s, frames presented per second in the steady part | %.1f | | |\n", what,
                CountBetween(l.presents, a, b) / (to - from));
  };
  frames_row("tika window", tl, tw, tika_from, tika_to);
  frames_row("umzug window", ul, uw, umzug_from, umzug_to);

  // The window host's own pacing, from the times of its presents: the
  // calendar's fade-in is the longest run of presents one frame apart in the
  // first 4 s; the marquee presents every frame in which the band changed.
  {
    size_t best_from = 0, best_len = 0;
    const auto& p = tl.presents;
    const long long limit = tw.spawn_ns + 4'000'000'000LL;
    for (size_t i = 0; i < p.size() && p[i] < limit;) {
      size_t j = i;
      while (j + 1 < p.size() && p[j + 1] - p[j] < 25'000'000LL && p[j + 1] - p[j] > 10'000'000LL) ++j;
      if (j - i + 1 > best_len) {
        best_len = j - i + 1;
        best_from = i;
      }
      i = j + 1;
    }
    if (best_len > 1) {
      const double mean = double(p[best_from + best_len - 1] - p[best_from]) / double(best_len - 1) / 1e6;
      std::printf("| tika window, calendar fade-in: %zu presents, mean interval | %.3f ms (mode 12h frame 16.683 ms) | one per frame | %s |\n",
                  best_len, mean, YesNo(std::fabs(mean - 16.683) < 0.2));
    }
    std::vector<double> gaps;
    const auto& q = ul.presents;
    const long long a = uw.spawn_ns + (long long)(umzug_from * 1e9), b = uw.spawn_ns + (long long)(umzug_to * 1e9);
    for (size_t i = 1; i < q.size(); ++i) {
      if (q[i - 1] >= a && q[i] < b) gaps.push_back(double(q[i] - q[i - 1]) / 1e6);
    }
    if (!gaps.empty()) {
      const double median = Median(gaps);
      std::printf("| umzug window, marquee: median interval of presents | %.3f ms (frame 14.268 ms) | one per frame | %s |\n",
                  median, YesNo(std::fabs(median - 14.268) < 0.5));
    }
  }

  auto rss_row = [&](const char* what, const RunResult& r, long target_kb) {
    const bool ok = r.ok && r.exit_code == 0 && r.max_rss_kb < target_kb;
    all_ok = all_ok && ok;
    std::printf("| %s, peak memory (max RSS) | %.1f MiB | < %ld MB | %s |\n", what,
                r.max_rss_kb / 1024.0, target_kb / 1000, YesNo(ok));
  };
  rss_row("tika window", tw, 40'000);
  rss_row("umzug window", uw, 40'000);
  rss_row("tika headless, 10 virtual minutes", th, 8'000);
  rss_row("umzug headless, 1 virtual minute", uh, 8'000);
  std::printf("| tika headless, 10 virtual minutes: whole process | %.1f ms wall, %.1f ms CPU | | |\n",
              th.wall_s * 1e3, (th.user_s + th.sys_s) * 1e3);

  for (const char* what : {"tika", "umzug"}) {
    const long kb = HeadlessRssWithoutSdl(what, std::string(what) == "tika" ? 600 : 60);
    std::printf("| %s headless in a process without SDL (bench_headless_rss), peak memory | %.1f MiB | (< 8 MB) | |\n",
                what, kb / 1024.0);
  }

  // Start-up: five runs each, ended once the first frame is out.
  auto start_row = [&](const char* what, const std::string& binary) {
    std::vector<double> frame;
    std::vector<std::string> args = {binary};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    for (int i = 0; i < 5; ++i) {
      if (auto t = TimeToFirstFrame(args, env, log)) frame.push_back(*t);
    }
    const double median = Median(frame);
    const bool ok = frame.size() == 5 && median < 150;
    all_ok = all_ok && ok;
    std::printf("| %s window, process start to first presented frame, median of 5 (fastest %.1f, slowest %.1f ms) | %.1f ms | < 150 ms | %s |\n",
                what, frame.empty() ? -1.0 : *std::min_element(frame.begin(), frame.end()),
                frame.empty() ? -1.0 : *std::max_element(frame.begin(), frame.end()), median,
                YesNo(ok));
  };
  start_row("tika", tika);
  start_row("umzug", umzug);
  std::printf("\n");
  if (tw.exit_code != 0 || uw.exit_code != 0 || th.exit_code != 0 || uh.exit_code != 0) {
    std::printf("exit codes: tika window %d, umzug window %d, tika headless %d, umzug headless %d\n",
                tw.exit_code, uw.exit_code, th.exit_code, uh.exit_code);
  }
  return all_ok ? 0 : 1;
}
