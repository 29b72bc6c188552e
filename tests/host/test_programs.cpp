// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/host/test_programs.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc/interrupts.h"
#include "platform/pc/registers.h"
#include "tests/host/dos_clock.h"

namespace host_test {

void TextProgram(pc::Machine& m) {
  pc::Registers r;
  for (char c : std::string("Hi\r\n")) {
    // Cleared for each call, so no register value is carried over from the one before.
    r = {};
    r.ax = uint16_t(0x0E00 | uint8_t(c));
    pc::Int10(m, r);
  }
  const char box[] = "Box";
  for (int i = 0; i < 3; ++i) {
    // Cell 80 is the first of row 2, at offset 160, since each cell takes two bytes.
    const uint16_t off = uint16_t((80 + i) * 2);
    m.memory.Write8({pc::kTextSegmentColour, off}, uint8_t(box[i]));
    m.memory.Write8({pc::kTextSegmentColour, uint16_t(off + 1)}, 0x1E);
  }
  r = {};
  r.ax = 0x0200;
  r.dx = 0x0300;  // row 4, column 1
  pc::Int10(m, r);
  r = {};
  r.ax = 0x0000;
  pc::Int16(m, r);
  // INT 16h returns the scan code in AH and the character in AL: Enter, 1C0Dh, ends the program
  // with 40 + 28 = 68.
  pc::Exit(40 + (r.ax >> 8));
}

void PixelProgram(pc::Machine& m) {
  pc::Registers r;
  r.ax = 0x0013;
  pc::Int10(m, r);
  m.memory.Write8({pc::kGraphicsSegment, 5 * 320 + 10}, 4);
  // Offset 63999, the last pixel of the 320x200 screen, which still fits in 16 bits.
  m.memory.Write8({pc::kGraphicsSegment, 199 * 320 + 319}, 200);
  // The index must be written first; the three data writes then give red, green and blue, each
  // from 0 to 63.
  m.Out(pc::port::kDacWriteIndex, 200);
  m.Out(pc::port::kDacData, 63);
  m.Out(pc::port::kDacData, 32);
  m.Out(pc::port::kDacData, 1);
  m.WaitMilliseconds(500);
}

void WaitingProgram(pc::Machine& m) {
  for (;;) {
    pc::Registers r;
    pc::Int16(m, r);
  }
}

void SleepingProgram(pc::Machine& m) {
  // 86,400,000 ms are 24 hours, asked for as a single deadline.
  m.WaitUntil(m.clock.Now() + 86'400'000 * pc::kNanosPerMilli);
}

void CommandLineProgram(pc::Machine& m) {
  pc::Exit(m.config.command_tail == "1996 x" ? 0 : 1);
}

void CommandTailProgram(pc::Machine& m) {
  const std::string& tail = m.config.command_tail;
  // Only the character bytes are written, so the attributes stay as they were. The limit of 80
  // cuts what is shown, not the length returned as the exit code.
  for (size_t i = 0; i < tail.size() && i < 80; ++i) {
    m.memory.Write8({pc::kTextSegmentColour, uint16_t(i * 2)}, uint8_t(tail[i]));
  }
  pc::Exit(int(tail.size()));
}

void InterruptedProgram(pc::Machine& m) {
  raise(SIGINT);
  pc::Registers r;
  pc::Int16(m, r);
  pc::Exit(r.ax == pc::kBreakKey ? 55 : 66);
}

void TerminatedProgram(pc::Machine&) {
  raise(SIGTERM);
}

void DateProgram(pc::Machine& m) {
  // rfind from position 0 tests for a prefix. The text ends at the dot, so any hundredth within
  // that second passes; 4 is Thursday, counted from Sunday as 0.
  pc::Exit(DosNow(m).rfind("1996-02-29 4 23:59:30.", 0) == 0 ? 0 : 1);
}

void DosDateProgram(pc::Machine& m) {
  pc::Registers date;
  // DOS function 2Ah returns the year in CX, month in DH, day in DL and weekday in AL.
  date.ax = 0x2A00;
  pc::Int21(m, date);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %d\r\n", date.cx, date.dh(), date.dl(),
                date.al());
  for (const char* c = text; *c; ++c) {
    pc::Registers r;
    r.ax = uint16_t(0x0E00 | uint8_t(*c));
    pc::Int10(m, r);
  }
}

void ElapsedTimeProgram(pc::Machine& m) {
  const auto hundredths = [&m] {
    pc::Registers r;
    // DOS function 2Ch returns hours in CH, minutes in CL, seconds in DH and hundredths in DL; the
    // lambda joins them into hundredths since midnight.
    r.ax = 0x2C00;
    pc::Int21(m, r);
    return ((r.ch() * 60 + r.cl()) * 60 + r.dh()) * 100 + r.dl();
  };
  const int before = hundredths();
  m.WaitMilliseconds(12'340);
  const int after = hundredths();
  // Adding a day of 8,640,000 hundredths keeps the difference right across midnight: from
  // 8,639,500 (23:59:55) to 734, the sum is 1234.
  pc::Exit((after - before + 8'640'000) % 8'640'000 == 1234 ? 0 : 1);
}

void KeyLogProgram(pc::Machine& m) {
  for (;;) {
    pc::Registers r;
    r.ax = 0x0000;
    pc::Int16(m, r);
    // Opened and closed for each key, so every word is in the file at once and stays there if the
    // process is killed. If the file cannot be opened, the key goes unlogged and the loop
    // continues.
    if (FILE* log = std::fopen(m.config.command_tail.c_str(), "a")) {
      std::fprintf(log, "%04X\n", r.ax);
      std::fclose(log);
    }
    // Esc: scan code 01h, character 1Bh.
    if (r.ax == 0x011B) pc::Exit(0);
  }
}

void KeyChangesScreenProgram(pc::Machine& m) {
  m.memory.Write8({pc::kTextSegmentColour, 0}, 'A');
  pc::Registers r;
  pc::Int16(m, r);
  m.memory.Write8({pc::kTextSegmentColour, 0}, 'B');
  // Keeps the "B" on the screen for a while before the program returns.
  m.WaitMilliseconds(500);
}

void StartupModeProgram(pc::Machine& m) {
  pc::Exit(m.vga.display().number);
}

host::ProgramInfo Info(void (*entry)(pc::Machine&)) {
  return {"probe", "[ARG]...", "ARG  anything; the test programs read it or not.", entry};
}

namespace {

std::string TempFile() {
  // mkstemp writes the final name over the X's, so this must be an array of its own. The file
  // exists from then on, and the caller has to remove it.
  char name[] = "/tmp/host_child_XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

}  // namespace

ChildResult RunInChild(const std::function<int()>& body, const std::vector<std::string>& env) {
  const std::string out_path = TempFile();
  const std::string err_path = TempFile();
  // Text still in the buffers would be copied by fork, and the child would write it into its
  // captured output.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(err_path.c_str(), O_WRONLY | O_TRUNC);
    // Redirecting the descriptors also catches output that does not go through stdio.
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (const std::string& e : env) {
      // Split at the first equals sign, so "A=b=c" sets A to "b=c".
      const size_t eq = e.find('=');
      if (eq == std::string::npos) {
        unsetenv(e.c_str());
      } else {
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
    }
    const int code = body();
    // _exit flushes no stdio buffers, so this is done by hand; it also skips the exit handlers and
    // static destructors inherited from the test process.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
  }
  ChildResult result;
  int status = 0;
  // If fork or waitpid fails, exit_code keeps its -1. A child killed by SIGTERM, signal 15, gives
  // 143. Waiting first also means the files are complete when they are read.
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return result;
}

ChildResult RunHost(const host::ProgramInfo& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env) {
  return RunInChild(
      [&] {
        // The strings own the text that argv points to, so the vector is filled before any pointer
        // is taken and does not grow afterwards. The closing null is not counted in the argument
        // count.
        std::vector<std::string> storage{program.name};
        storage.insert(storage.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        return host::HostMain(int(storage.size()), argv.data(), program);
      },
      env);
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string,
  // just like an empty file.
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a dangling link counts as missing.
  return stat(path.c_str(), &st) == 0;
}

}  // namespace host_test
