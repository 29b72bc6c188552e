// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2.dll beside the program (where the zip and the installer put it), else
// in Windows' own folders; never from the current folder or PATH, where any
// file of that name could stand.
#include <windows.h>

#include "platform/host/windows_text.h"
#include "platform/window/sdl_loader.h"

namespace host {

void* OpenSdlLibrary(std::string& error) {
  const HMODULE handle = LoadLibraryExW(L"SDL2.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (handle) return reinterpret_cast<void*>(handle);
  const DWORD code = GetLastError();
  if (code == ERROR_MOD_NOT_FOUND) {
    error = "SDL2.dll is missing: it belongs in the folder of the program";
  } else if (code == ERROR_BAD_EXE_FORMAT) {
    error = "the SDL2.dll found is not one for 64-bit Windows";
  } else {
    error = "SDL2.dll does not load (" + SystemMessage(code) + ")";
  }
  return nullptr;
}

void* SdlSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace host
