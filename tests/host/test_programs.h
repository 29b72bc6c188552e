// SPDX-License-Identifier: GPL-2.0-or-later
// Small programs for the host's tests, and helpers to run the host on them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/entry/host_main.h"
#include "platform/pc/machine.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"

namespace host_test {

// Writes "Hi" by teletype, "Box" in yellow on blue straight into text memory
// at row 2, puts the cursor on row 4, waits for a key and ends with 40 plus the
// key's scan code.
void TextProgram(pc::Machine& m);
// Sets mode 13h, puts pixel (10,5) in colour 4 and (319,199) in colour 200,
// whose DAC entry it sets to (63,32,1) through the ports; waits 500 ms; ends 0.
void PixelProgram(pc::Machine& m);
// Waits for keys for ever.
void WaitingProgram(pc::Machine& m);
// Sleeps for a day in one wait.
void SleepingProgram(pc::Machine& m);
// Ends with 0 when its command line is "1996 x", else 1.
void CommandLineProgram(pc::Machine& m);
// Writes the bytes of its command line (up to 80) into text memory from row 1,
// column 1, and ends with their number.
void CommandTailProgram(pc::Machine& m);
// Raises SIGINT in its own process, then reads a key: ends with 55 when that
// is the Ctrl-Break key 0000h, else 66.
void InterruptedProgram(pc::Machine& m);
// Raises SIGTERM in its own process.
void TerminatedProgram(pc::Machine& m);

host::ProgramInfo Info(void (*entry)(pc::Machine&));

struct ChildResult {
  int exit_code = -1;  // or 128 + signal when killed
  std::string out;
  std::string err;
};

// Runs `body` in a forked child with its stdout and stderr captured; `env`
// entries "NAME=value" are set and "NAME" alone unset first.
ChildResult RunInChild(const std::function<int()>& body, const std::vector<std::string>& env = {});

// HostMain on `program` with the arguments after the program name, in a child.
ChildResult RunHost(const host::ProgramInfo& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {});

using testing_support::TempDir;

using Png = testing_support::Picture;
using testing_support::ReadPng;

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace host_test

namespace host_test {
// Ends with 0 when DOS reports Thursday 1996-02-29, 23:59:30 or a little later.
void DateProgram(pc::Machine& m);
// Writes the DOS date as "YYYY-MM-DD weekday" on a line of its own; ends 0.
void DosDateProgram(pc::Machine& m);
// Reads keys through INT 16h and appends each word as four hex digits and a
// newline to the file its command line names; ends with 0 after Esc.
void KeyLogProgram(pc::Machine& m);
// Ends with the number of the video mode it starts in.
void StartupModeProgram(pc::Machine& m);
// Writes "A" in the top left cell, waits for a key, writes "B" there, waits
// 500 ms; ends with 0.
void KeyChangesScreenProgram(pc::Machine& m);
// Reads the DOS time, waits 12.34 s in one wait and reads it again: ends with
// 0 when it moved on by exactly that, else 1.
void ElapsedTimeProgram(pc::Machine& m);
}  // namespace host_test
