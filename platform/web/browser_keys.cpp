/*
 * Turns a browser keydown into a host key by finding its command line name and letting
 * host::ParseKeyName do the rest. Ctrl combinations are tried first, then the alias table, and a
 * key in neither is passed on under its browser name.
 */
#include "platform/web/browser_keys.h"

#include <cctype>
#include <string>
#include <string_view>

namespace web {
namespace {

struct KeyAlias {
  std::string_view browser;  // KeyboardEvent.key
  std::string_view name;     // the command line's key name
};

constexpr KeyAlias kAliases[] = {
    {"Enter", "Enter"},   {"Escape", "Esc"},    {" ", "Space"},          {"Tab", "Tab"},
    {"Backspace", "Backspace"}, {"ArrowUp", "Up"}, {"ArrowDown", "Down"}, {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"}, {"Home", "Home"},  {"End", "End"},          {"PageUp", "PgUp"},
    {"PageDown", "PgDn"}, {"Insert", "Ins"},    {"Delete", "Del"},
};

}  // namespace

std::optional<host::HostKey> KeyFromBrowserEvent(const BrowserKeyEvent& e) {
  // Ctrl+Pause arrives as "Cancel" on the Pause key.
  if (e.ctrl && (e.code == "Pause" || e.key == "Cancel")) return host::ParseKeyName("Ctrl-Break");
  // The length test keeps named keys such as "Enter" out. Ctrl with "c" becomes "Ctrl-C", whatever
  // the state of Shift.
  if (e.ctrl && e.key.size() == 1 && std::isalpha(static_cast<unsigned char>(e.key[0]))) {
    return host::ParseKeyName(std::string("Ctrl-") + char(std::toupper(e.key[0])));
  }
  for (const KeyAlias& a : kAliases) {
    if (a.browser == e.key) return host::ParseKeyName(a.name);
  }
  return host::ParseKeyName(e.key);
}

}  // namespace web
