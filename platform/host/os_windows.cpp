// SPDX-License-Identifier: GPL-2.0-or-later
// The operating system's services on Windows: file names go to the system
// as UTF-16 (the wide-character calls, so any name works, long ones too),
// the command line comes as UTF-16, and a console gets the echo as Unicode
// text with virtual terminal sequences for colours where it has them.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/host/os.h"
#include "platform/host/windows_text.h"

// The C runtime's own splitting of the UTF-16 command line (msvcrt).
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int glob,
                              int* start_info);

namespace host {
namespace {

// A path as the wide-character calls take it. From MAX_PATH characters on,
// the full path with the \\?\ prefix, which lifts that limit.
bool SystemPath(const std::string& path, std::wstring& wide) {
  if (!ToWide(path, wide)) return false;
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return true;
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return true;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return true;
  full.resize(got);
  if (full.rfind(L"\\\\", 0) == 0) {
    wide = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    wide = L"\\\\?\\" + full;
  }
  return true;
}

// The C runtime's words for the errors a file's making meets, as the other
// file calls give them (and as on Linux); the system's for the rest.
std::string ErrorText(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    case ERROR_INVALID_NAME:
      return std::strerror(EINVAL);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::strerror(ENAMETOOLONG);
    default:
      return SystemMessage(code);
  }
}

HANDLE StdoutHandle() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

bool IsConsole(HANDLE h, DWORD& mode) {
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::wstring wide, wide_mode;
  if (!SystemPath(path, wide) || !ToWide(mode, wide_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfopen(wide.c_str(), wide_mode.c_str());
}

std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error, unsigned) {
  taken = false;
  std::wstring wide;
  if (!SystemPath(path, wide)) {
    error = "the name is not valid UTF-8";
    return nullptr;
  }
  // CREATE_NEW fails on any name that is there; with the reparse point
  // opened as itself, a link too (not its target).
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A folder of that name refuses access rather than saying it exists.
    taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ||
            (code == ERROR_ACCESS_DENIED &&
             GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES);
    if (!taken) error = ErrorText(code);
    return nullptr;
  }
  const int fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_BINARY);
  std::FILE* f = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
  if (!f) {
    error = std::strerror(errno);
    if (fd >= 0) {
      _close(fd);
    } else {
      CloseHandle(h);
    }
    DeleteFileW(wide.c_str());
  }
  return f;
}

PathKind KindOfPath(const std::string& path) {
  std::wstring wide;
  if (!SystemPath(path, wide)) return PathKind::kNothing;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNothing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) ? PathKind::kOther : PathKind::kFile;
}

bool RemoveFile(const std::string& path) {
  std::wstring wide;
  return SystemPath(path, wide) && DeleteFileW(wide.c_str());
}

const char* PathSeparators() {
  return "/\\";
}

OutputTarget InspectOutputTarget(const std::string& path) {
  std::wstring wide;
  if (!SystemPath(path, wide)) return {OutputTarget::kRefused, 0, "the name is not valid UTF-8"};
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return {OutputTarget::kMissing, 0, {}};
    }
    return {OutputTarget::kRefused, 0, ErrorText(code)};
  }
  // A symbolic link or a junction: not written through, as on Linux.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return {OutputTarget::kRefused, 0,
            "it is a symbolic link (output files are not written through one)"};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {OutputTarget::kRefused, 0, "it is a folder"};
  if (attributes & FILE_ATTRIBUTE_DEVICE) return {OutputTarget::kInPlace, 0, {}};
  return {OutputTarget::kRegular, 0, {}};
}

std::string CheckOutputTarget(const std::string& path, const OutputTarget&) {
  // Opened for appending, a file stays as it is.
  std::FILE* f = OpenFile(path, "ab");
  if (!f) return std::strerror(errno);
  std::fclose(f);
  return "";
}

std::string CheckFolderTakesFiles(const std::string& folder) {
  // Whether the folder lets this user make files the system tells only by
  // making one; the write says it when it does not.
  switch (KindOfPath(folder)) {
    case PathKind::kFolder:
      return "";
    case PathKind::kNothing:
      return std::strerror(ENOENT);
    default:
      return std::strerror(ENOTDIR);
  }
}

bool WriteInPlace(const std::string& path, const OutputTarget&, std::string_view bytes,
                  std::optional<pc::Nanos>, std::string& error) {
  // A device (NUL, CON) takes what it is given without waiting.
  std::FILE* f = OpenFile(path, "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  errno = 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (!ok) error = errno ? std::strerror(errno) : "write error";
  if (std::fclose(f) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  return ok;
}

void SetPermissions(std::FILE*, unsigned) {
  // Windows' files have access lists, not permission bits: a new file gets
  // those of its folder, as the one it replaces had.
}

bool MoveOverFile(const std::string& from, const std::string& to, std::string& error) {
  std::wstring wide_from, wide_to;
  if (!SystemPath(from, wide_from) || !SystemPath(to, wide_to)) {
    error = "the name is not valid UTF-8";
    return false;
  }
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  error = ErrorText(GetLastError());
  return false;
}

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

LocalTimeReading ReadLocalTime() {
  // 100 ns steps since 1601-01-01 UTC, the start of the Unix time in them.
  constexpr uint64_t kUnixEpoch = 116'444'736'000'000'000;
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) - kUnixEpoch;
  const time_t seconds = time_t(ticks / 10'000'000);
  LocalTimeReading reading;
  localtime_s(&reading.local, &seconds);
  reading.nanos = long(ticks % 10'000'000) * 100;
  return reading;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  int start_info = 0;
  if (__wgetmainargs(&count, &wide, &environment, 0, &start_info) != 0 || !wide) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(ToUtf8(wide[i]));
  return args;
}

bool StdoutShowsColours() {
  const HANDLE h = StdoutHandle();
  DWORD mode = 0;
  if (!IsConsole(h, mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  // Consoles before Windows 10 refuse the mode: they get plain text.
  if (!SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  SetConsoleMode(h, mode);
  return true;
}

bool WriteStdout(std::string_view text, std::string& error) {
  const HANDLE h = StdoutHandle();
  DWORD mode = 0;
  if (!IsConsole(h, mode)) {
    // A file or a pipe: the bytes as they are, no CR added before LF.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    errno = 0;
    const size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) == 0 && written == text.size()) return true;
    error = errno ? std::strerror(errno) : "write error";
    return false;
  }
  // A console shows the text whatever its code page; colours as sequences
  // where it takes them. The console's mode is its own again afterwards.
  std::wstring wide;
  if (!ToWide(text, wide)) {
    error = "the text is not valid UTF-8";
    return false;
  }
  std::fflush(stdout);
  const bool colours = SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  bool ok = true;
  for (size_t at = 0; at < wide.size() && ok;) {
    DWORD written = 0;
    const DWORD chunk = DWORD(std::min<size_t>(wide.size() - at, 8192));
    ok = WriteConsoleW(h, wide.data() + at, chunk, &written, nullptr) && written > 0;
    at += written;
  }
  const DWORD code = GetLastError();
  if (colours) SetConsoleMode(h, mode);
  if (!ok) error = SystemMessage(code);
  return ok;
}

const char* ConsoleHelpText() {
  return "Ctrl-C and Ctrl-Break in the console are Ctrl-Break for the program; closing\n"
         "the console ends it with exit code 255.\n"
         "\n"
         "Output files (--screenshot, --dump-screen) are written whole or not at all:\n"
         "under a temporary name in their folder, then moved over the old file. A\n"
         "symbolic link or a junction is refused.\n"
         "\n"
         "At exit, the text screen's rows above the cursor (and the cursor's row up to\n"
         "the cursor) are printed to standard output as UTF-8: into a console as its\n"
         "characters, in colour where it takes virtual terminal sequences, unless\n"
         "NO_COLOR is set or TERM is \"dumb\"; nothing when a graphics mode is shown.\n"
         "The window closes as the program ends: its final text screen stays in the\n"
         "console it was started from. Started from Explorer or the Start menu, the\n"
         "window keeps its last screen until a key, as with --hold.\n";
}

bool LeaveOwnConsole() {
  // A console window with this process alone in it was made for it at its
  // start. (Wine's console on a Linux terminal has no window.)
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1 || !GetConsoleWindow()) return false;
  FreeConsole();
  // Standard output and error have nowhere to go now.
  std::FILE* ignored = nullptr;
  ignored = std::freopen("NUL", "wb", stdout);
  ignored = std::freopen("NUL", "wb", stderr);
  (void)ignored;
  return true;
}

}  // namespace host
