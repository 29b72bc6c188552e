// The page's keydown events as the keys the BIOS stores.
#pragma once

#include <optional>

#include "platform/host/keys.h"
#include "platform/web/page.h"

namespace web {

// Nothing for a bare modifier and for keys the BIOS ignores.
std::optional<host::HostKey> KeyFromBrowserEvent(const BrowserKeyEvent& e);

}  // namespace web
