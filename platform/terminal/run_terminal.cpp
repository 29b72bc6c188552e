// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/run_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/host/exit_codes.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/terminal_modes.h"

namespace term {
namespace {

// The longest wait for the terminal to take the last frame.
constexpr pc::Nanos kDrainWait = 300 * pc::kNanosPerMilli;

bool Set(const char* value) {
  return value && *value;
}

void WriteAll(int fd, std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = write(fd, s.data(), s.size());
    if (n > 0) {
      s.remove_prefix(size_t(n));
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

// The terminal's modes put back on a signal's way out, and taken again
// after a stop: the signal watch calls these from its handlers.
void LeaveTerminal(void* modes) {
  static_cast<TerminalModes*>(modes)->Restore();
}
void EnterTerminal(void* modes) {
  static_cast<TerminalModes*>(modes)->Enter();
}

// The hooks for as long as the modes are ours.
class HookedModes {
 public:
  HookedModes(TerminalModes& modes, host::SignalWatch* signals) : signals_(signals) {
    if (signals_) signals_->SetTerminalHooks({LeaveTerminal, EnterTerminal, &modes});
  }
  ~HookedModes() { Release(); }
  HookedModes(const HookedModes&) = delete;
  HookedModes& operator=(const HookedModes&) = delete;
  void Release() {
    if (signals_) signals_->SetTerminalHooks({});
    signals_ = nullptr;
  }

 private:
  host::SignalWatch* signals_;
};

}  // namespace

bool TerminalByDefault(const char* display, const char* wayland_display, bool window_built,
                       bool on_terminal) {
  return on_terminal && (!window_built || (!Set(display) && !Set(wayland_display)));
}

TextNeed TextNeedFor(uint16_t startup_mode) {
  if (startup_mode == 259) return {80, 50};
  if (startup_mode <= 1) return {40, 25};
  return {80, 25};
}

std::optional<std::string> TerminalRefusal(int in, int out, TextNeed need) {
  if (!isatty(in)) return "standard input is not a terminal";
  if (!isatty(out)) return "standard output is not a terminal";
  winsize ws{};
  if (ioctl(out, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
    return "the terminal does not tell its size";
  if (ws.ws_col < need.columns || ws.ws_row < need.rows) {
    return "the terminal has " + std::to_string(ws.ws_col) + "x" + std::to_string(ws.ws_row) +
           " cells; the text screens need " + std::to_string(need.columns) + "x" +
           std::to_string(need.rows) + ": make it larger";
  }
  return std::nullopt;
}

bool ProbeTerminal(int in, int out, bool inside_tmux, pc::Nanos timeout, AnswerReader& reader,
                   std::string& input) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::nanoseconds(timeout);
  const int before = reader.da1_answers;
  const std::string queries = ProbeQueries(inside_tmux);
  WriteAll(out, queries);
  // tmux drops passthrough while no client is attached, as when it starts
  // the program with a new session: there the queries go again until
  // something comes back.
  Clock::time_point resend = Clock::time_point::max();
  if (inside_tmux) resend = Clock::now() + std::chrono::nanoseconds(kTmuxProbeAgain);
  bool heard = false;
  char buffer[1024];
  while (reader.da1_answers == before) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    if (!heard && now >= resend) {
      WriteAll(out, queries);
      resend = now + std::chrono::nanoseconds(kTmuxProbeAgain);
    }
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::min(deadline, heard ? deadline : resend) - now)
                          .count();
    pollfd p{in, POLLIN, 0};
    const timespec wait{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
    const int ready = ppoll(&p, 1, &wait, nullptr);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) continue;
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    heard = true;
    ReadAnswers(reader, std::string_view(buffer, size_t(n)), input);
  }
  return true;
}

int RunTerminal(const host::RunRequest& r) {
  constexpr int in = STDIN_FILENO, out = STDOUT_FILENO;
  if (const auto refusal = TerminalRefusal(in, out, TextNeedFor(r.options.startup_mode))) {
    std::fprintf(stderr, "%s: cannot run in the terminal: %s; use --headless to run without one\n",
                 r.program.name, refusal->c_str());
    return host::kExitBadOption;
  }
  TerminalSetup setup;
  setup.in = in;
  setup.out = out;
  termios modes_before{};
  tcgetattr(in, &modes_before);
  setup.erase = modes_before.c_cc[VERASE] == 0x08 ? 0x08 : 0x7F;
  std::fflush(stdout);
  TerminalModes modes(in, out);
  if (!modes.ok() || !modes.active()) {
    std::fprintf(stderr, "%s: cannot run in the terminal: its modes cannot be set\n",
                 r.program.name);
    return host::kExitBadOption;
  }
  HookedModes hooked(modes, r.signals);
  // Environment variables are hints only: they do not travel over SSH. What
  // the terminal answers decides, but for tmux, which is told by its own.
  setup.inside_tmux = Set(std::getenv("TMUX"));
  setup.answered =
      ProbeTerminal(in, out, setup.inside_tmux, kProbeTimeout, setup.reader, setup.input);
  // A terminal that did not answer in time sent no keys we can trust.
  if (!setup.answered) setup.input.clear();
  const Capabilities& caps = setup.reader.capabilities;
  winsize ws{};
  PixelSize cell = caps.cell;
  if (ioctl(out, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && ws.ws_col > 0 &&
      ws.ws_row > 0)
    cell = {ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row};
  setup.drawing = ChooseDrawing(r.options.terminal_way, caps, setup.answered, cell);
  setup.depth = ChooseDepth(std::getenv("COLORTERM"), caps);
  auto device = std::make_unique<TerminalDevice>(std::move(setup), r.signals);
  modes.SetImageCleanup(device->ImageCleanup());
  termios before = modes.saved();
  if (r.signals) r.signals->SettingsBefore(before);
  TerminalGuard guard(in, out, LeavingSequence(device->ImageCleanup()), before);
  // The clock starts once the terminal is ours: time 0 is the program's start.
  pc::RealClock clock;
  const host::AfterRun leave = [&](host::HostCore&, pc::Machine& machine) {
    device->Drain(machine, kDrainWait);
    // The terminal as it was before the echo: the main screen shows it.
    device.reset();
    hooked.Release();
    modes.Restore();
    guard.Release();
  };
  return host::RunOnDevice(r, device.get(), clock, /*virtual_clock=*/false, leave);
}

}  // namespace term
