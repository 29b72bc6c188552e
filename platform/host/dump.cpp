// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/os.h"
#include "platform/pc/text_screen.h"

namespace host {

std::string ScreenDump(const pc::Machine& m) {
  const pc::TextScreen s = pc::ReadTextScreen(m);
  if (!s.is_text) return "GRAPHICS " + std::to_string(s.mode) + "\n";
  std::string out = "TEXTSCREEN " + std::to_string(s.columns) + " " + std::to_string(s.rows) + " " +
                    std::to_string(s.cursor_row) + " " + std::to_string(s.cursor_col) + "\n";
  // Appended by length, since a cell may hold a 00h byte that would end a C string.
  out.append(reinterpret_cast<const char*>(s.cells.data()), s.cells.size());
  return out;
}

bool WriteScreenDump(const pc::Machine& m, const std::string& path, std::string& error) {
  const std::string dump = ScreenDump(m);
  // Binary mode, or a cell byte 0Ah would be written as two bytes on Windows.
  FILE* f = OpenFile(path, "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(dump.data(), 1, dump.size(), f) == dump.size();
  // Kept before fclose, which may change errno.
  const int saved = errno;
  // fclose stands first so that the file is closed after a failed write too. Buffered bytes may
  // reach the disk only there, so its failure counts as well; a failed write's own reason takes
  // precedence.
  if (std::fclose(f) != 0 || !written) {
    error = std::strerror(written ? errno : saved);
    return false;
  }
  return true;
}

}  // namespace host
