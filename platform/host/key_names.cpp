// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/key_names.h"

namespace host {
namespace {

// The command line's key names and their BIOS codes (scan code << 8 | character).
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {false, 0x1C0D}},     {"Esc", {false, 0x011B}},
    {"Space", {false, 0x3920}},     {"Tab", {false, 0x0F09}},
    {"Backspace", {false, 0x0E08}}, {"A", {false, 0x1E41}},
    {"B", {false, 0x3042}},         {"C", {false, 0x2E43}},
    {"D", {false, 0x2044}},         {"E", {false, 0x1245}},
    {"F", {false, 0x2146}},         {"G", {false, 0x2247}},
    {"H", {false, 0x2348}},         {"I", {false, 0x1749}},
    {"J", {false, 0x244A}},         {"K", {false, 0x254B}},
    {"L", {false, 0x264C}},         {"M", {false, 0x324D}},
    {"N", {false, 0x314E}},         {"O", {false, 0x184F}},
    {"P", {false, 0x1950}},         {"Q", {false, 0x1051}},
    {"R", {false, 0x1352}},         {"S", {false, 0x1F53}},
    {"T", {false, 0x1454}},         {"U", {false, 0x1655}},
    {"V", {false, 0x2F56}},         {"W", {false, 0x1157}},
    {"X", {false, 0x2D58}},         {"Y", {false, 0x1559}},
    {"Z", {false, 0x2C5A}},         {"a", {false, 0x1E61}},
    {"b", {false, 0x3062}},         {"c", {false, 0x2E63}},
    {"d", {false, 0x2064}},         {"e", {false, 0x1265}},
    {"f", {false, 0x2166}},         {"g", {false, 0x2267}},
    {"h", {false, 0x2368}},         {"i", {false, 0x1769}},
    {"j", {false, 0x246A}},         {"k", {false, 0x256B}},
    {"l", {false, 0x266C}},         {"m", {false, 0x326D}},
    {"n", {false, 0x316E}},         {"o", {false, 0x186F}},
    {"p", {false, 0x1970}},         {"q", {false, 0x1071}},
    {"r", {false, 0x1372}},         {"s", {false, 0x1F73}},
    {"t", {false, 0x1474}},         {"u", {false, 0x1675}},
    {"v", {false, 0x2F76}},         {"w", {false, 0x1177}},
    {"x", {false, 0x2D78}},         {"y", {false, 0x1579}},
    {"z", {false, 0x2C7A}},         {"1", {false, 0x0231}},
    {"2", {false, 0x0332}},         {"3", {false, 0x0433}},
    {"4", {false, 0x0534}},         {"5", {false, 0x0635}},
    {"6", {false, 0x0736}},         {"7", {false, 0x0837}},
    {"8", {false, 0x0938}},         {"9", {false, 0x0A39}},
    {"0", {false, 0x0B30}},         {"F1", {false, 0x3B00}},
    {"F2", {false, 0x3C00}},        {"F3", {false, 0x3D00}},
    {"F4", {false, 0x3E00}},        {"F5", {false, 0x3F00}},
    {"F6", {false, 0x4000}},        {"F7", {false, 0x4100}},
    {"F8", {false, 0x4200}},        {"F9", {false, 0x4300}},
    {"F10", {false, 0x4400}},       {"F11", {false, 0x8500}},
    {"F12", {false, 0x8600}},       {"Up", {false, 0x4800}},
    {"Down", {false, 0x5000}},      {"Left", {false, 0x4B00}},
    {"Right", {false, 0x4D00}},     {"Home", {false, 0x4700}},
    {"End", {false, 0x4F00}},       {"PgUp", {false, 0x4900}},
    {"PgDn", {false, 0x5100}},      {"Ins", {false, 0x5200}},
    {"Del", {false, 0x5300}},       {"Ctrl-A", {false, 0x1E01}},
    {"Ctrl-B", {false, 0x3002}},    {"Ctrl-C", {false, 0x2E03}},
    {"Ctrl-D", {false, 0x2004}},    {"Ctrl-E", {false, 0x1205}},
    {"Ctrl-F", {false, 0x2106}},    {"Ctrl-G", {false, 0x2207}},
    {"Ctrl-H", {false, 0x2308}},    {"Ctrl-I", {false, 0x1709}},
    {"Ctrl-J", {false, 0x240A}},    {"Ctrl-K", {false, 0x250B}},
    {"Ctrl-L", {false, 0x260C}},    {"Ctrl-M", {false, 0x320D}},
    {"Ctrl-N", {false, 0x310E}},    {"Ctrl-O", {false, 0x180F}},
    {"Ctrl-P", {false, 0x1910}},    {"Ctrl-Q", {false, 0x1011}},
    {"Ctrl-R", {false, 0x1312}},    {"Ctrl-S", {false, 0x1F13}},
    {"Ctrl-T", {false, 0x1414}},    {"Ctrl-U", {false, 0x1615}},
    {"Ctrl-V", {false, 0x2F16}},    {"Ctrl-W", {false, 0x1117}},
    {"Ctrl-X", {false, 0x2D18}},    {"Ctrl-Y", {false, 0x1519}},
    {"Ctrl-Z", {false, 0x2C1A}},    {"Ctrl-Break", {true, pc::kBreakKey}},
};

}  // namespace

std::span<const NamedKey> KeyNames() {
  return kNamedKeys;
}

std::optional<HostKey> ParseKeyName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.key;
  }
  return std::nullopt;
}

}  // namespace host
