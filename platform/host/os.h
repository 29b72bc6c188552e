// SPDX-License-Identifier: GPL-2.0-or-later
// The operating system's services that the hosts use and that differ between
// systems: files by their UTF-8 names, the local clock, the command line,
// standard output and the console. os_posix.cpp holds them for Linux (and
// the browser's POSIX layer), os_windows.cpp for Windows; the build takes one.
#pragma once

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/clock.h"

namespace host {

// ---- Files, named in UTF-8 --------------------------------------------------

// As std::fopen ("rb", "wb", "ab"); null with errno set when it fails.
std::FILE* OpenFile(const std::string& path, const char* mode);

// A new file at `path`, opened for writing: made only where nothing is (never
// over a file that is there, never through a symbolic link), also against
// other processes making it at once. Null when not made; `taken` then says
// that something is there already (another name may do), otherwise `error`
// holds the reason. `permissions` are the new file's where the system has
// them, less those the umask takes away.
std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error,
                         unsigned permissions = 0644);

// What stands at `path`.
enum class PathKind { kNothing, kFile, kFolder, kOther };
PathKind KindOfPath(const std::string& path);

// True when the file was removed.
bool RemoveFile(const std::string& path);

// The characters that end a folder's name in a path ("/", on Windows "/\\").
const char* PathSeparators();

// ---- Output files (output_file.cpp) -----------------------------------------

// What stands where an output file is to go, found without opening it.
struct OutputTarget {
  // kMissing: nothing (or no folder); kRegular: a file, replaced by renaming;
  // kInPlace: a pipe or a device, written as it is; kRefused: none of them.
  enum Kind { kMissing, kRegular, kInPlace, kRefused } kind = kMissing;
  unsigned mode = 0;  // kRegular: the permissions it keeps; kInPlace: what it is
  std::string error;  // kRefused: why
};
OutputTarget InspectOutputTarget(const std::string& path);

// Why the file or device `target` found at `path` cannot be written, or an
// empty text. Changes nothing.
std::string CheckOutputTarget(const std::string& path, const OutputTarget& target);

// Why no new file can be made in `folder`, or an empty text.
std::string CheckFolderTakesFiles(const std::string& folder);

// Writes `bytes` into the pipe or device `target` at `path`, waiting at most
// `patience` (none: as long as it takes) for one that takes no more for now.
bool WriteInPlace(const std::string& path, const OutputTarget& target, std::string_view bytes,
                  std::optional<pc::Nanos> patience, std::string& error);

// Gives the open file exactly these permissions, where the system has them.
void SetPermissions(std::FILE* file, unsigned permissions);

// Moves the file `from` to `to`, over a file that is there, in one step.
bool MoveOverFile(const std::string& from, const std::string& to, std::string& error);

// The number of this process, which no other running process has.
unsigned long ProcessId();

// ---- The clock --------------------------------------------------------------

// The local date and time now: the calendar fields as the system's time zone
// gives them, and the nanoseconds of the current second.
struct LocalTimeReading {
  std::tm local{};
  long nanos = 0;
};
LocalTimeReading ReadLocalTime();

// ---- The command line and standard output -----------------------------------

// The arguments after the program's name, as UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether standard output is a terminal (a console) that shows ANSI colours.
bool StdoutShowsColours();

// Writes UTF-8 text to standard output and flushes it: to a terminal as text
// it shows, to a file or pipe as exactly these bytes. False with the reason
// in `error` when it could not be written.
bool WriteStdout(std::string_view text, std::string& error);

// What --help says of the terminal or console the program runs in: Ctrl-C,
// the echo at the end, a start from the desktop. Lines of the help text.
const char* ConsoleHelpText();

// Where a program started from the desktop got a console of its own (which
// no one reads and which would stand empty beside its window): lets it go
// and answers true. False when the program runs in its caller's console or
// terminal.
bool LeaveOwnConsole();

}  // namespace host
