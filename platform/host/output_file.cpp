// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/output_file.h"

#include <cerrno>
#include <cstring>

#include "platform/host/options.h"
#include "platform/host/os.h"

namespace host {
namespace {

// Temporary names stay below the longest file name a folder takes (255).
constexpr size_t kMaxNameInTemporary = 200;

// Gives "out" for "out/a.png", "." for a bare "a.png" and "/" for "/a.png", where cutting at the
// separator would leave an empty name.
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of(PathSeparators());
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of(PathSeparators());
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAndRename(const std::string& path, const OutputTarget& target, std::string_view bytes,
                    std::string& error) {
  // In the target's own folder, so the final move stays within one file system. For "out/a.png"
  // and process 42 the first name tried is "out/.a.png.42-0".
  const std::string stem = Folder(path) + "/." + BaseName(path).substr(0, kMaxNameInTemporary);
  std::string temporary;
  std::FILE* f = nullptr;
  // Starts true so that the loop makes its first try.
  bool taken = true;
  // Goes on only while names are taken, from 0 to 99; another failure ends it at once with the
  // reason CreateNewFile gave.
  for (int n = 0; !f && taken && n < 100; ++n) {
    temporary = stem + "." + std::to_string(ProcessId()) + "-" + std::to_string(n);
    f = CreateNewFile(temporary, taken, error, 0666);
  }
  if (!f) {
    // CreateNewFile sets no reason for a taken name.
    if (taken) error = std::strerror(EEXIST);
    return false;
  }
  // The file it replaces keeps its permissions.
  if (target.kind == OutputTarget::kRegular) SetPermissions(f, target.mode);
  errno = 0;
  // Flushed here so that errors in writing buffered bytes show before the rename.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
  if (!ok) error = errno ? std::strerror(errno) : "write error";
  // Closed after a failure too, and before the move; closing can itself report a failed write.
  if (std::fclose(f) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  ok = ok && MoveOverFile(temporary, path, error);
  // The old file is untouched up to the move, so only the temporary one has to go.
  if (!ok) RemoveFile(temporary);
  return ok;
}

}  // namespace

std::string CheckOutputFile(const std::string& path) {
  const OutputTarget target = InspectOutputTarget(path);
  switch (target.kind) {
    case OutputTarget::kRefused:
      return target.error;
    case OutputTarget::kInPlace:
      return CheckOutputTarget(path, target);
    case OutputTarget::kRegular:
      // A rename alone could replace a read-only file; this check turns it down. A regular file
      // must pass both this and the folder's check.
      if (std::string reason = CheckOutputTarget(path, target); !reason.empty()) return reason;
      break;
    case OutputTarget::kMissing:
      break;
  }
  // A new file is made in the folder and renamed over the old one.
  if (const std::string reason = CheckFolderTakesFiles(Folder(path)); !reason.empty()) {
    return target.kind == OutputTarget::kMissing
               ? reason
               : "no new file can be made in its folder: " + reason;
  }
  return "";
}

bool WriteOutputFile(const std::string& path, std::string_view bytes,
                     std::optional<pc::Nanos> patience, std::string& error) {
  // Inspected afresh, since the path may have changed after CheckOutputFile looked at it.
  const OutputTarget target = InspectOutputTarget(path);
  switch (target.kind) {
    case OutputTarget::kRefused:
      error = target.error;
      return false;
    case OutputTarget::kInPlace:
      return WriteInPlace(path, target, bytes, patience, error);
    case OutputTarget::kRegular:
    case OutputTarget::kMissing:
      break;
  }
  return WriteAndRename(path, target, bytes, error);
}

std::string CannotWrite(std::string_view what, const std::string& path, const std::string& reason) {
  return "cannot write " + std::string(what) + " " + Quoted(path) + ": " + reason;
}

}  // namespace host
