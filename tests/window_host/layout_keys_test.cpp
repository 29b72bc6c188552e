// SPDX-License-Identifier: GPL-2.0-or-later
// Keys of German and French layouts in a real window: an X server of the
// test's own (Xvfb) set to the layout with setxkbmap, key presses by X key
// code through the XTest extension, and a program that logs every word it
// reads through INT 16h.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/test_programs.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// X key codes (evdev) of the keys the tests hold down.
constexpr unsigned kShift = 50, kCtrl = 37, kAltGr = 108, kEsc = 9;
// The main block: X key codes 10..61 are the PC's scan codes 02h..35h plus 8;
// 94 is the 102nd key, scan code 56h.
constexpr unsigned kIsoKey = 94;
// The context menu key, Henkan, Mute, Play/Pause.
constexpr unsigned kMenu = 135, kHenkan = 100, kMute = 121, kPlay = 172;

unsigned ScanOfKeycode(unsigned keycode) {
  return keycode == kIsoKey ? 0x56 : keycode - 8;
}

// Runs argv and gives its exit code, or -1.
int Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> storage = args;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The keyboard layout that the server on `display` has now, as setxkbmap
// reports it ("de"); empty when it cannot say.
std::string ServerLayout(const std::string& setxkbmap, const std::string& display) {
  const std::string command = setxkbmap + " -display " + display + " -query 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  std::string layout;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream words(line);
    std::string key, value;
    if (words >> key >> value && key == "layout:") layout = value;
  }
  pclose(p);
  return layout;
}

// Waits for the child for at most `seconds`; kills it after that. Its exit
// code, 128 + the signal when killed.
int Wait(pid_t pid, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `body` in a child whose windows go to `display`; its exit code is the
// child's.
pid_t InWindow(const std::string& display, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    _exit(body());
  }
  return pid;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<unsigned> Words(const std::string& log) {
  std::vector<unsigned> words;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) words.push_back(unsigned(std::stoul(line, nullptr, 16)));
  return words;
}

struct Press {
  unsigned keycode;
  std::vector<unsigned> held;
  unsigned word;  // what the program reads
};

// One layout on its own server: the key log program in a window, fed key by
// key, each waited for in the log before the next.
class LayoutKeys : public ::testing::Test {
 protected:
  // The server with `layout`; with `log_program`, the key log program in a
  // window on it.
  void Start(const std::string& layout, bool log_program = true) {
    const std::string xvfb = testing_support::FindInPath("Xvfb");
    const std::string setxkbmap = testing_support::FindInPath("setxkbmap");
    if (xvfb.empty() || setxkbmap.empty()) GTEST_SKIP() << "Xvfb or setxkbmap is not installed";
    server_ = std::make_unique<testing_support::Xvfb>(xvfb);
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    ASSERT_EQ(Spawn({setxkbmap, "-display", server_->display(), layout}), 0) << layout;
    // Still set after setxkbmap, the server's last client, has gone: a server
    // that resets then (Xvfb without -noreset) would take the keys below on a
    // US layout.
    ASSERT_EQ(ServerLayout(setxkbmap, server_->display()), layout);
    x_ = std::make_unique<testing_support::XClient>(server_->display());
    if (!x_->ok()) GTEST_SKIP() << x_->reason();
    if (!log_program) return;

    log_ = dir_.Path("keys.log");
    const std::string log = log_;
    pid_ = InWindow(server_->display(), [&log] {
      std::string args[] = {"probe", "--scale=1", "--", log};
      char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
      return host::HostMain(4, argv, host_test::Info(host_test::KeyLogProgram));
    });
    ASSERT_GT(pid_, 0);
    unsigned long w = 0;
    ASSERT_TRUE(WaitFor([&] { return (w = ShownWindow(pid_)) != 0; }, 30000)) << "no window";
    x_->Focus(w);
  }
  void TearDown() override {
    if (pid_ > 0) Wait(pid_, 0);
  }

  // Presses one key and waits until the log has `expected` words, or a while.
  void Type(unsigned keycode, const std::vector<unsigned>& held, size_t expected) {
    x_->TypeKeycode(keycode, held);
    WaitFor([&] { return Words(host_test::ReadFile(log_)).size() >= expected; }, 5000);
  }
  // Ends the program with Esc: its exit code.
  int End(size_t expected) {
    Type(kEsc, {}, expected);
    const int code = Wait(pid_, 30);
    pid_ = -1;
    return code;
  }
  std::vector<unsigned> Log() { return Words(host_test::ReadFile(log_)); }
  // The mapped window of the process `pid`, or 0.
  unsigned long ShownWindow(pid_t pid) {
    const unsigned long w = x_->WindowOfPid(pid);
    return w && x_->Viewable(w) ? w : 0;
  }

  // Every key of the main block reaches the program with its own scan code;
  // the bare modifiers among them add nothing.
  void EveryKeyOfTheMainBlock(const std::string& layout) {
    Start(layout);
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<unsigned> keys;
    for (unsigned k = 10; k <= 61; ++k) keys.push_back(k);
    keys.push_back(kIsoKey);
    std::vector<unsigned> expected_scans;
    for (unsigned k : keys) {
      if (k != kShift && k != kCtrl) expected_scans.push_back(ScanOfKeycode(k));
      Type(k, {}, expected_scans.size());
    }
    EXPECT_EQ(End(expected_scans.size() + 1), 0);
    const std::vector<unsigned> words = Log();
    ASSERT_EQ(words.size(), expected_scans.size() + 1) << layout;
    for (size_t i = 0; i < expected_scans.size(); ++i) {
      EXPECT_EQ(words[i] >> 8, expected_scans[i])
          << layout << " key " << i << std::hex << " " << words[i];
    }
    EXPECT_EQ(words.back(), 0x011Bu);
  }

  void ExactWords(const std::string& layout, const std::vector<Press>& presses) {
    Start(layout);
    if (IsSkipped() || HasFatalFailure()) return;
    for (size_t i = 0; i < presses.size(); ++i) Type(presses[i].keycode, presses[i].held, i + 1);
    EXPECT_EQ(End(presses.size() + 1), 0);
    const std::vector<unsigned> words = Log();
    ASSERT_EQ(words.size(), presses.size() + 1) << layout;
    for (size_t i = 0; i < presses.size(); ++i) {
      EXPECT_EQ(words[i], presses[i].word)
          << layout << " keycode " << presses[i].keycode << std::hex << " read " << words[i];
    }
  }

  host_test::TempDir dir_;
  std::unique_ptr<testing_support::Xvfb> server_;
  std::unique_ptr<testing_support::XClient> x_;
  std::string log_;
  pid_t pid_ = -1;
};

TEST_F(LayoutKeys, GermanMainBlock) {
  EveryKeyOfTheMainBlock("de");
}

TEST_F(LayoutKeys, FrenchMainBlock) {
  EveryKeyOfTheMainBlock("fr");
}

// The characters of the German layout as code page 437 has them, with the
// keys' own scan codes.
TEST_F(LayoutKeys, GermanWords) {
  ExactWords("de", {
                       {20, {}, 0x0CE1},        // ß
                       {34, {}, 0x1A81},        // ü
                       {34, {kShift}, 0x1A9A},  // Ü
                       {47, {}, 0x2794},        // ö
                       {48, {}, 0x2884},        // ä
                       {kIsoKey, {}, 0x563C},   // <
                       {kIsoKey, {kShift}, 0x563E},
                       {kIsoKey, {kAltGr}, 0x567C},  // |
                       {24, {kAltGr}, 0x1040},       // @
                       {26, {kAltGr}, 0x1200},       // €, which 437 lacks
                       {12, {kShift}, 0x0415},       // §
                       {35, {}, 0x1B2B},             // +
                       {35, {kShift}, 0x1B2A},       // *
                       {51, {}, 0x2B23},             // #
                       {51, {kShift}, 0x2B27},       // '
                       {10, {kShift}, 0x0221},       // !
                       {18, {kShift}, 0x0A29},       // )
                       {13, {kShift}, 0x0524},       // $
                       {29, {}, 0x157A},             // z where the US keyboard has y
                       {29, {kCtrl}, 0x151A},        // Ctrl-Z
                       {52, {}, 0x2C79},             // y
                       {16, {kAltGr}, 0x087B},       // {
                       {19, {kAltGr}, 0x0B7D},       // }
                       {67, {}, 0x3B00},             // F1
                       {111, {}, 0x4800},            // Up
                       {110, {kCtrl}, 0x7700},       // Ctrl+Home
                       {104, {}, 0x1C0D},            // keypad Enter
                       {106, {}, 0x352F},            // keypad /
                       {127, {kCtrl}, 0x0000},       // Ctrl+Pause: Ctrl-Break
                       {78, {kCtrl}, 0x0000},        // Ctrl+Scroll Lock: Ctrl-Break
                   });
}

TEST_F(LayoutKeys, FrenchWords) {
  ExactWords("fr", {
                       {10, {}, 0x0226},        // &
                       {10, {kShift}, 0x0231},  // 1
                       {11, {}, 0x0382},        // é
                       {13, {}, 0x0527},        // '
                       {19, {}, 0x0B85},        // à
                       {20, {}, 0x0C29},        // )
                       {24, {}, 0x1061},        // a where the US keyboard has q
                       {24, {kCtrl}, 0x1001},   // Ctrl-A
                       {38, {}, 0x1E71},        // q
                       {47, {}, 0x276D},        // m
                       {48, {}, 0x2897},        // ù
                       {35, {}, 0x1B24},        // $
                       {51, {}, 0x2B2A},        // *
                       {61, {}, 0x3521},        // !
                       {kIsoKey, {}, 0x563C},   // <
                       {19, {kAltGr}, 0x0B40},  // @
                       {20, {kAltGr}, 0x0C5D},  // ]
                   });
}

// The keys that have no US words: the context menu key, the Japanese keys
// and the multimedia keys, as their scan codes with character 0.
TEST_F(LayoutKeys, KeysWithoutUsWords) {
  ExactWords("us", {
                       {kMenu, {}, 0x5D00},
                       {kMenu, {kShift}, 0x5D00},
                       {kHenkan, {}, 0x7900},
                       {102, {}, 0x7B00},  // Muhenkan
                       {101, {}, 0x7000},  // Hiragana/Katakana
                       {kMute, {}, 0x2000},
                       {122, {}, 0x2E00},  // volume down
                       {123, {}, 0x3000},  // volume up
                       {kPlay, {}, 0x2200},
                       {171, {kCtrl}, 0x1900},  // next track
                       {173, {}, 0x1000},       // previous track
                       {174, {}, 0x2400},       // stop
                       {180, {}, 0x3200},       // browser home
                       {163, {}, 0x6C00},       // mail
                       {148, {}, 0x2100},       // calculator
                   });
}

// The 102nd key of a German keyboard, the context menu key, the Japanese keys
// and the multimedia keys end the calendar and the marquee. tika reads keys
// only once the calendar is up: the key is pressed until it ends.
TEST_F(LayoutKeys, OddKeysEndTheProgramsLoop) {
  Start("de", false);
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    const char* name;
    unsigned keycode;
  };
  const Case cases[] = {{"umzug", kIsoKey}, {"tika", kIsoKey},  {"umzug", kMenu},
                        {"tika", kMute},    {"umzug", kHenkan}, {"tika", kPlay}};
  for (const auto& [name, keycode] : cases) {
    SCOPED_TRACE(std::string(name) + " " + std::to_string(keycode));
    const std::string binary =
        std::string(TU_BINARY_DIR) + (name == std::string("tika") ? "/tika/" : "/umzug/") + name;
    ASSERT_EQ(access(binary.c_str(), X_OK), 0) << "build it first: " << binary;
    const pid_t pid = InWindow(server_->display(), [&binary] {
      execl(binary.c_str(), binary.c_str(), "--scale=1", "--date=1995-03-05", nullptr);
      return 127;
    });
    ASSERT_GT(pid, 0);
    unsigned long w = 0;
    const bool shown = WaitFor([&] { return (w = ShownWindow(pid)) != 0; }, 30000);
    EXPECT_TRUE(shown) << "no window";
    int status = 0;
    for (int i = 0; shown && i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
      x_->Focus(w);
      x_->TypeKeycode(keycode);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const int code = waitpid(pid, &status, WNOHANG) == pid ? WEXITSTATUS(status) : Wait(pid, 30);
    EXPECT_EQ(code, 0);
  }
}

}  // namespace
