// SPDX-License-Identifier: GPL-2.0-or-later
// The real binaries as a user runs them: in a window on an X server of our
// own (Xvfb) and headless. For each window renderer (--renderer=gpu and cpu)
// it measures the CPU time per wall second of umzug's marquee in a window and
// in full screen and of tika's calendar idling, and the CPU seconds of a whole
// short tika run (the table of scenarios below); then peak memory (max RSS)
// windowed and headless, and the time from process start to the first
// presented frame (SDL_RenderPresent or the window surface's update, timed by
// the preloaded libtu_present_probe.so).
//
//   bench_window [--seconds=N] [--runs=N] [--renderers=gpu,cpu] [--display=:N]
//                [--render-driver=NAME]
//
// --seconds is the length of a steady measurement (default 20), --runs the
// number of runs of which the median is taken (default 3). --render-driver sets
// SDL_RENDER_DRIVER for the programs (opengl, opengles2, software, ...).
//
// Without --display it starts Xvfb on free displays (one per screen size the
// scenarios ask for) and ends them afterwards.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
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
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/xvfb.h"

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

// Spawns argv with extra environment entries; stdout goes to /dev/null,
// stderr to `stderr_path` (or /dev/null).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
            const std::string& stderr_path = "/dev/null") {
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
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The CPU time (user + sys) of a running process at one moment.
struct CpuSample {
  long long task_ns = 0;     // sum of /proc/PID/task/*/schedstat, to the nanosecond
  std::vector<long> tids;    // the threads that sum covers
  long long process_ns = 0;  // utime + stime of /proc/PID/stat, whole clock ticks
};

std::optional<CpuSample> SampleCpu(pid_t pid) {
  CpuSample s;
  const std::string proc = "/proc/" + std::to_string(pid);
  DIR* d = opendir((proc + "/task").c_str());
  if (!d) return std::nullopt;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(proc + "/task/" + e->d_name + "/schedstat");
    long long ns = 0;
    if (f >> ns) {
      s.task_ns += ns;
      s.tids.push_back(std::atol(e->d_name));
    }
  }
  closedir(d);
  std::sort(s.tids.begin(), s.tids.end());
  // Fields 14 and 15, counted after the command name in parentheses.
  std::ifstream f(proc + "/stat");
  std::string line;
  if (!std::getline(f, line)) return std::nullopt;
  const size_t paren = line.rfind(')');
  if (paren == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(paren + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  s.process_ns = (utime + stime) * (1'000'000'000LL / sysconf(_SC_CLK_TCK));
  return s;
}

// CPU nanoseconds between two samples: from the threads' own counters when
// the same threads ran throughout; else (a thread came or went, and took its
// counter along) from the process's total, which keeps the time of ended
// threads but counts in clock ticks.
long long CpuNsBetween(const CpuSample& a, const CpuSample& b) {
  return a.tids == b.tids ? b.task_ns - a.task_ns : b.process_ns - a.process_ns;
}

// The size of the top-level window of process `pid` on `display` (its
// _NET_WM_PID); when `resize` is given, the window is first given that size.
// Waits up to 5 s for the window to be shown.
struct Size {
  int w = 0, h = 0;
};

std::optional<Size> WindowOf(pid_t pid, const std::string& display,
                             std::optional<Size> resize = std::nullopt) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return std::nullopt;
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
  std::optional<Size> result;
  for (int attempt = 0; attempt < 500 && !result && pid_atom != None; ++attempt) {
    Window root_return, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) {
      for (unsigned i = 0; i < n && !result; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid) {
          XWindowAttributes attributes;
          if (XGetWindowAttributes(d, children[i], &attributes) &&
              attributes.map_state == IsViewable) {
            if (resize) {
              XResizeWindow(d, children[i], unsigned(resize->w), unsigned(resize->h));
              XSync(d, False);
              usleep(200'000);
              XGetWindowAttributes(d, children[i], &attributes);
            }
            result = Size{attributes.width, attributes.height};
          }
        }
        if (data) XFree(data);
      }
      if (children) XFree(children);
    }
    if (!result) usleep(10'000);
  }
  XCloseDisplay(d);
  return result;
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
  std::optional<Size> window;
  long long spawn_ns = 0;
  std::string error;  // the first line of the program's standard error
};

// What a run does besides waiting for the process to end: at `look_at`
// seconds after the start it finds the window (and resizes it, when asked);
// between `sample_from` and `sample_to` it measures the CPU time.
struct RunPlan {
  std::string display;
  double look_at = 1.0;
  std::optional<Size> resize;
  double sample_from = -1, sample_to = -1;
};

RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const RunPlan& plan = {}) {
  RunResult r;
  const std::string err = "/tmp/tu_bench_err_" + std::to_string(getpid()) + ".txt";
  r.spawn_ns = MonotonicNs();
  std::vector<std::string> full_env = env;
  full_env.push_back("TU_SPAWN_NS=" + std::to_string(r.spawn_ns));
  const pid_t pid = Spawn(args, full_env, err);
  if (pid < 0) return r;
  if (!plan.display.empty()) {
    SleepUntilNs(r.spawn_ns + (long long)(plan.look_at * 1e9));
    r.window = WindowOf(pid, plan.display, plan.resize);
  }
  if (plan.sample_from >= 0) {
    SleepUntilNs(r.spawn_ns + (long long)(plan.sample_from * 1e9));
    const long long t0 = MonotonicNs();
    const auto c0 = SampleCpu(pid);
    SleepUntilNs(r.spawn_ns + (long long)(plan.sample_to * 1e9));
    const long long t1 = MonotonicNs();
    const auto c1 = SampleCpu(pid);
    if (c0 && c1) {
      r.threads = int(c1->tids.size());
      r.steady_seconds = double(t1 - t0) / 1e9;
      r.steady_cpu_fraction = double(CpuNsBetween(*c0, *c1)) / double(t1 - t0);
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
  std::ifstream f(err);
  std::getline(f, r.error);
  std::remove(err.c_str());
  return r;
}

struct PresentLog {
  std::string renderer = "?";
  std::string gl;  // the OpenGL behind SDL's opengl renderer
  std::vector<long long> presents;
};

PresentLog ReadPresentLog(const std::string& path) {
  PresentLog log;
  std::ifstream f(path);
  std::string word;
  while (f >> word) {
    if (word == "renderer") {
      f >> log.renderer;
    } else if (word == "gl_renderer") {
      std::getline(f >> std::ws, log.gl);
    } else if (word == "present") {
      long long t;
      if (f >> t) log.presents.push_back(t);
    }
  }
  std::remove(path.c_str());
  return log;
}

// Mesa's OpenGL on the CPU (llvmpipe, softpipe): no GPU behind the renderer.
bool SoftwareGl(const PresentLog& log) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software"}) {
    if (log.gl.find(name) != std::string::npos) return true;
  }
  return false;
}

// The renderer as the log names it, with the OpenGL behind it.
std::string DriverText(const PresentLog& log) {
  return log.gl.empty() ? log.renderer : log.renderer + ": " + log.gl;
}

int CountBetween(const std::vector<long long>& t, long long a, long long b) {
  int n = 0;
  for (long long x : t) n += x >= a && x < b;
  return n;
}

// Starts the program, waits until its log shows the first presented frame,
// then ends it. Returns the time from the spawn to that frame in ms, and the
// renderer the log names.
std::optional<double> TimeToFirstFrame(const std::vector<std::string>& args,
                                       const std::vector<std::string>& env, const std::string& log,
                                       std::string& renderer) {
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
      if (word == "renderer") f >> renderer;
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
  const std::string command =
      std::string(TU_HEADLESS_RSS) + " " + program + " " + std::to_string(seconds);
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  int code = -1;
  long kb = -1;
  if (std::fscanf(p, "%d %ld", &code, &kb) != 2) kb = -1;
  pclose(p);
  return code == 0 ? kb : -1;
}

// One X server per screen size, started when first asked for; or the one
// display given on the command line for all.
class Displays {
 public:
  explicit Displays(std::optional<std::string> fixed) : fixed_(std::move(fixed)) {}
  std::optional<std::string> For(const std::string& screen) {
    if (fixed_) return fixed_;
    auto& server = servers_[screen];
    if (!server) {
      const std::string binary = testing_support::FindInPath("Xvfb");
      if (binary.empty()) return std::nullopt;
      server = std::make_unique<testing_support::Xvfb>(binary, screen);
    }
    if (server->display().empty()) {
      servers_.erase(screen);
      return std::nullopt;
    }
    return server->display();
  }
  bool fixed() const { return fixed_.has_value(); }

 private:
  std::optional<std::string> fixed_;
  std::map<std::string, std::unique_ptr<testing_support::Xvfb>> servers_;
};

std::optional<std::string> Flag(int argc, char** argv, const char* name) {
  const size_t len = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, len) == 0 && argv[i][len] == '=')
      return std::string(argv[i] + len + 1);
  }
  return std::nullopt;
}

const char* YesNo(bool b) {
  return b ? "yes" : "NO";
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// What is measured: the CPU time per wall second between two samples while
// the program runs on, or the CPU seconds of the whole process (wait4).
enum class Measure { kSteady, kWholeRun };

struct Scenario {
  const char* figure;
  const char* program;  // "tika" or "umzug"
  std::vector<std::string> args;
  const char* screen;  // Xvfb's screen
  std::optional<Size> resize;
  Measure measure;
  // kSteady: sampling starts `from` seconds after the start and lasts the
  // --seconds; the key ending the program comes half a second after it.
  // kWholeRun: the key comes at `from` seconds and the program ends itself.
  double from;
  double target;           // fraction of one core, or CPU seconds
  const char* target_for;  // the renderer the target is for; nullptr: both
};

// The key that ends a steady run, or starts the end of a whole one.
double KeyAt(const Scenario& s, double seconds) {
  return s.measure == Measure::kSteady ? s.from + seconds + 0.5 : s.from;
}

struct Outcome {
  std::vector<RunResult> runs;
  PresentLog first_log;  // of the first run
  double figure = -1;    // the median over the runs
  bool ran = false;      // every run exited with 0 and measured
};

std::string SizeText(const std::optional<Size>& s) {
  return s ? std::to_string(s->w) + "x" + std::to_string(s->h) : std::string("?");
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = std::atof(Flag(argc, argv, "--seconds").value_or("20").c_str());
  const int runs = std::max(1, std::atoi(Flag(argc, argv, "--runs").value_or("3").c_str()));
  const std::vector<std::string> renderers =
      Split(Flag(argc, argv, "--renderers").value_or("gpu,cpu"));
  const std::string bin = TU_BINARY_DIR;
  const std::string probe = TU_PRESENT_PROBE;
  auto binary = [&](const std::string& program) {
    return bin + (program == "tika" ? "/tika/tika" : "/umzug/umzug");
  };

  Displays displays(Flag(argc, argv, "--display"));
  const std::string log = "/tmp/tu_present_" + std::to_string(getpid()) + ".log";
  std::vector<std::string> env = {"LD_PRELOAD=" + probe, "TU_PRESENT_LOG=" + log};
  // SDL's own hint: which render driver the GPU way takes.
  if (auto r = Flag(argc, argv, "--render-driver")) env.push_back("SDL_RENDER_DRIVER=" + *r);
  bool all_ok = true;

  // tika: the greeting, its fade-out and the calendar's fade-in take about
  // 2.5 s; the calendar then redraws only what changed.
  const std::vector<std::string> tika_day = {"--date=1995-03-05", "--time=09:04"};
  auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Scenario> scenarios = {
      {"umzug marquee, window resized to 960x600",
       "umzug",
       {"--scale=1"},
       "1920x1080x24",
       Size{960, 600},
       Measure::kSteady,
       2.0,
       0.01,
       nullptr},
      {"umzug marquee, --fullscreen on a 3840x2160 screen",
       "umzug",
       {"--fullscreen"},
       "3840x2160x24",
       std::nullopt,
       Measure::kSteady,
       2.0,
       0.02,
       nullptr},
      {"tika calendar idle, window --scale=1 (after the fade-in)", "tika",
       with(tika_day, {"--scale=1", "1996"}), "1920x1080x24", std::nullopt, Measure::kSteady, 8.0,
       0.003, nullptr},
      {"tika whole run (greeting, fades, 1.6 s of calendar, key, info box), window --scale=2",
       "tika", with(tika_day, {"--scale=2", "1996"}), "1920x1080x24", std::nullopt,
       Measure::kWholeRun, 4.1, 0.2, "cpu"},
  };

  // All runs of all scenarios, the renderers taking turns within each round,
  // so that a slow spell of the machine falls on both.
  std::vector<std::map<std::string, Outcome>> outcomes(scenarios.size());
  for (int round = 0; round < runs; ++round) {
    for (size_t i = 0; i < scenarios.size(); ++i) {
      const Scenario& s = scenarios[i];
      const std::optional<std::string> display = displays.For(s.screen);
      if (!display) {
        std::fprintf(stderr, "bench_window: cannot start Xvfb with a %s screen\n", s.screen);
        return 2;
      }
      for (const std::string& renderer : renderers) {
        std::vector<std::string> args = {binary(s.program), "--renderer=" + renderer};
        args.push_back("--key=" + std::to_string(int(KeyAt(s, seconds) * 1000)) + ":Enter");
        args.insert(args.end(), s.args.begin(), s.args.end());
        RunPlan plan;
        plan.display = *display;
        plan.resize = s.resize;
        if (s.measure == Measure::kSteady) {
          plan.sample_from = s.from;
          plan.sample_to = s.from + seconds;
        }
        Outcome& o = outcomes[i][renderer];
        o.runs.push_back(Run(args, with(env, {"DISPLAY=" + *display}), plan));
        PresentLog l = ReadPresentLog(log);
        if (round == 0) o.first_log = std::move(l);
      }
    }
  }

  std::printf("\n### Real binaries, windowed under Xvfb and headless\n\n");
  if (displays.fixed()) std::printf("(All on the given display, whatever its screen.)\n\n");
  std::printf("| figure | measured | target | met |\n|---|---|---|---|\n");

  // The scenarios' rows: one per renderer.
  for (size_t i = 0; i < scenarios.size(); ++i) {
    const Scenario& s = scenarios[i];
    for (const std::string& renderer : renderers) {
      Outcome& o = outcomes[i][renderer];
      std::vector<double> values;
      bool ran = true;
      for (const RunResult& r : o.runs) {
        const double v = s.measure == Measure::kSteady ? r.steady_cpu_fraction : r.user_s + r.sys_s;
        ran = ran && r.ok && r.exit_code == 0 && v >= 0;
        values.push_back(v);
      }
      o.ran = ran;
      o.figure = Median(values);
      const RunResult& first = o.runs.front();
      // A GPU that cannot be had shows as the CPU's window surface.
      const bool available = !(renderer == "gpu" && o.first_log.renderer == "window-surface");
      // OpenGL on the CPU stands in for a GPU here: shown, but not held to
      // the targets.
      const bool targeted = (!s.target_for || renderer == s.target_for) && !SoftwareGl(o.first_log);
      std::string what = std::string(s.figure) + ", --renderer=" + renderer + " (" +
                         DriverText(o.first_log) + "), " + SizeText(first.window) + " pixels";
      char measured[160];
      char target[40];
      char detail[200];
      if (s.measure == Measure::kSteady) {
        const long long a = first.spawn_ns + (long long)(s.from * 1e9);
        const long long b = a + (long long)(seconds * 1e9);
        std::snprintf(
            detail, sizeof detail,
            ": CPU per wall second over %.0f s, median of %zu (%.1f presents/s, threads: %d"
            ")",
            seconds, o.runs.size(), CountBetween(o.first_log.presents, a, b) / seconds,
            first.threads);
        std::snprintf(measured, sizeof measured, "%.2f %% of one core", o.figure * 100);
        std::snprintf(target, sizeof target, "< %g %%", s.target * 100);
      } else {
        std::snprintf(detail, sizeof detail,
                      ": CPU seconds (user + sys) of the %.1f s process, median of %zu (%.0f "
                      "presents, peak memory %.1f MiB)",
                      first.wall_s, o.runs.size(), double(o.first_log.presents.size()),
                      first.max_rss_kb / 1024.0);
        std::snprintf(measured, sizeof measured, "%.3f s", o.figure);
        std::snprintf(target, sizeof target, "< %g s", s.target);
      }
      what += detail;
      if (!available) {
        std::printf("| %s | not available: %s | %s | |\n", what.c_str(),
                    first.error.empty() ? "the program drew on the CPU" : first.error.c_str(),
                    target);
        continue;
      }
      if (!ran) {
        std::printf("| %s | failed (exit code %d%s%s) | %s | NO |\n", what.c_str(), first.exit_code,
                    first.error.empty() ? "" : ": ", first.error.c_str(), targeted ? target : "");
        all_ok = all_ok && !targeted;
        continue;
      }
      const bool ok = o.figure < s.target;
      if (targeted) all_ok = all_ok && ok;
      std::printf("| %s | %s | %s | %s |\n", what.c_str(), measured,
                  targeted ? target : "(for comparison)", targeted ? YesNo(ok) : "");
    }
  }

  // The window host's own pacing, from the times of its presents in the
  // first run: the calendar's fade-in is the longest run of presents one mode
  // 12h frame apart (not a text-mode frame of 14.268 ms) in the first 4 s; the
  // marquee presents every frame in which the band changed.
  const size_t tika_idle = 2, umzug_window = 0;
  for (const std::string& renderer : renderers) {
    const Outcome& t = outcomes[tika_idle][renderer];
    size_t best_from = 0, best_len = 0;
    const auto& p = t.first_log.presents;
    const long long limit = t.runs.front().spawn_ns + 4'000'000'000LL;
    for (size_t i = 0; i < p.size() && p[i] < limit;) {
      size_t j = i;
      while (j + 1 < p.size() && p[j + 1] - p[j] < 18'200'000LL && p[j + 1] - p[j] > 15'500'000LL)
        ++j;
      if (j - i + 1 > best_len) {
        best_len = j - i + 1;
        best_from = i;
      }
      i = j + 1;
    }
    if (best_len > 1) {
      const double mean =
          double(p[best_from + best_len - 1] - p[best_from]) / double(best_len - 1) / 1e6;
      std::printf(
          "| tika window (%s), calendar fade-in: %zu presents, mean interval | %.3f ms (mode 12h "
          "frame 16.683 ms) | one per frame | %s |\n",
          renderer.c_str(), best_len, mean, YesNo(std::fabs(mean - 16.683) < 0.2));
    }
    const Outcome& u = outcomes[umzug_window][renderer];
    std::vector<double> gaps;
    const auto& q = u.first_log.presents;
    const long long a = u.runs.front().spawn_ns + (long long)(scenarios[umzug_window].from * 1e9);
    const long long b = a + (long long)(seconds * 1e9);
    for (size_t i = 1; i < q.size(); ++i) {
      if (q[i - 1] >= a && q[i] < b) gaps.push_back(double(q[i] - q[i - 1]) / 1e6);
    }
    if (!gaps.empty()) {
      const double median = Median(gaps);
      std::printf(
          "| umzug window (%s), marquee: median interval of presents | %.3f ms (frame 14.268 ms) "
          "| one per frame | %s |\n",
          renderer.c_str(), median, YesNo(std::fabs(median - 14.268) < 0.5));
    }
  }

  // Peak memory of the windowed runs (median over the runs) and headless.
  auto rss_row = [&](const std::string& what, long kb, bool ran, long target_kb,
                     bool targeted = true) {
    const bool ok = ran && kb < target_kb;
    if (!targeted) {
      std::printf("| %s, peak memory (max RSS) | %.1f MiB | (for comparison) | |\n", what.c_str(),
                  kb / 1024.0);
      return;
    }
    all_ok = all_ok && ok;
    std::printf("| %s, peak memory (max RSS) | %.1f MiB | < %ld MB | %s |\n", what.c_str(),
                kb / 1024.0, target_kb / 1000, YesNo(ok));
  };
  for (const size_t i : {tika_idle, umzug_window}) {
    for (const std::string& renderer : renderers) {
      const Outcome& o = outcomes[i][renderer];
      std::vector<double> kb;
      for (const RunResult& r : o.runs) kb.push_back(double(r.max_rss_kb));
      rss_row(std::string(scenarios[i].program) + " window (" + renderer + ", " +
                  DriverText(o.first_log) + ")",
              long(Median(kb)), o.ran, 40'000, !SoftwareGl(o.first_log));
    }
  }
  const RunResult th =
      Run({binary("tika"), "--headless", "--key=600000:Enter", "--max-time=700000", "1996"}, {});
  const RunResult uh = Run({binary("umzug"), "--headless", "--key=60000:Enter"}, {});
  rss_row("tika headless, 10 virtual minutes", th.max_rss_kb, th.ok && th.exit_code == 0, 8'000);
  rss_row("umzug headless, 1 virtual minute", uh.max_rss_kb, uh.ok && uh.exit_code == 0, 8'000);
  std::printf(
      "| tika headless, 10 virtual minutes: whole process | %.1f ms wall, %.1f ms CPU | | |\n",
      th.wall_s * 1e3, (th.user_s + th.sys_s) * 1e3);
  for (const char* what : {"tika", "umzug"}) {
    const long kb = HeadlessRssWithoutSdl(what, std::string(what) == "tika" ? 600 : 60);
    std::printf(
        "| %s headless in a process without SDL (bench_headless_rss), peak memory | %.1f MiB | (< "
        "8 MB) | |\n",
        what, kb / 1024.0);
  }

  // Start-up with the renderer a user gets (auto): five runs each, ended once
  // the first frame is out.
  const std::optional<std::string> display = displays.For("1920x1080x24");
  auto start_row = [&](const char* what) {
    std::vector<double> frame;
    std::string renderer = "?";
    for (int i = 0; i < 5 && display; ++i) {
      if (auto t =
              TimeToFirstFrame({binary(what)}, with(env, {"DISPLAY=" + *display}), log, renderer))
        frame.push_back(*t);
    }
    const double median = Median(frame);
    const bool ok = frame.size() == 5 && median < 150;
    all_ok = all_ok && ok;
    std::printf(
        "| %s window (auto: %s), process start to first presented frame, median of 5 (fastest "
        "%.1f, slowest %.1f ms) | %.1f ms | < 150 ms | %s |\n",
        what, renderer.c_str(),
        frame.empty() ? -1.0 : *std::min_element(frame.begin(), frame.end()),
        frame.empty() ? -1.0 : *std::max_element(frame.begin(), frame.end()), median, YesNo(ok));
  };
  start_row("tika");
  start_row("umzug");
  std::printf("\n");
  if (th.exit_code != 0 || uh.exit_code != 0) {
    std::printf("exit codes: tika headless %d, umzug headless %d\n", th.exit_code, uh.exit_code);
  }
  return all_ok ? 0 : 1;
}
