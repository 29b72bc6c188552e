// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/probe.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace term {
namespace {

constexpr char kEsc = '\x1b';
// Longer than this, a CSI or the kitty answer is none of ours: what was held
// goes on as input rather than wait for ever.
constexpr size_t kMaxCsi = 64;
constexpr size_t kMaxKittyAnswer = 512;
constexpr size_t kMaxStatusAnswer = 128;

// The queries, each as the terminal gets it outside tmux.
constexpr std::string_view kQueries[] = {
    // A 1x1 RGB image, queried only: kitty answers OK, others ignore it.
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\",
    "\x1b[?1;1;0S",  // XTSMGRAPHICS: read the number of colour registers
    "\x1b[?2;1;0S",  // XTSMGRAPHICS: read the sixel geometry
    "\x1b[16t",      // the cell size in pixels
    "\x1b[?2026$p",  // DECRQM: synchronized output
    // A 24-bit colour set, then asked back (DECRQSS for SGR): a terminal
    // that keeps it has 24-bit colour. The colour is reset after.
    "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m",
    "\x1b[c",  // DA1, answered by every terminal
};
static_assert(kKittyQueryId == 31);

enum class Found { kAnswer, kNone, kIncomplete };

struct Match {
  Found found = Found::kNone;
  size_t length = 0;
};

// The numbers of a CSI's parameters ("62;1;4" gives 62 1 4), sub-parameters
// after ':' left out; an empty one counts as -1.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(params.find(';', start), params.size());
    const std::string_view p = params.substr(start, end - start);
    int value = -1;
    if (!p.empty() && p[0] >= '0' && p[0] <= '9')
      std::from_chars(p.data(), p.data() + p.size(), value);
    out.push_back(value);
    if (end == params.size()) return out;
    start = end + 1;
  }
}

void ApplyCsi(AnswerReader& r, char marker, std::string_view params, std::string_view inter,
              char final) {
  const std::vector<int> n = Numbers(params);
  Capabilities& c = r.capabilities;
  if (marker == '?' && final == 'c' && inter.empty()) {
    ++r.da1_answers;
    // The first number is the terminal's class, the rest its features.
    for (size_t i = 1; i < n.size(); ++i) c.sixel = c.sixel || n[i] == 4;
  } else if (marker == '?' && final == 'S' && inter.empty() && n.size() >= 3 && n[1] == 0) {
    if (n[0] == 1) c.sixel_registers = std::max(n[2], 0);
    if (n[0] == 2 && n.size() >= 4) c.sixel_max = {std::max(n[2], 0), std::max(n[3], 0)};
  } else if (marker == '?' && final == 'y' && inter == "$" && n.size() >= 2 && n[0] == 2026) {
    // 1 set, 2 reset, 3 permanently set; 0 unknown and 4 permanently reset.
    c.synchronized_output = n[1] >= 1 && n[1] <= 3;
  } else if (marker == 0 && final == 't' && n.size() == 3 && n[0] == 6 && n[1] > 0 && n[2] > 0) {
    c.cell = {n[2], n[1]};
  }
}

// A CSI at s (ESC [ ...): an answer when it has a private marker or is the
// cell size; anything else is a key's.
Match MatchCsi(AnswerReader& r, std::string_view s) {
  size_t j = 2;
  while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
  const size_t params_end = j;
  while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F) ++j;
  if (j == s.size()) return {j > kMaxCsi ? Found::kNone : Found::kIncomplete, 0};
  if (s[j] < 0x40 || s[j] > 0x7E) return {Found::kNone, 0};
  std::string_view params = s.substr(2, params_end - 2);
  char marker = 0;
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=')) {
    marker = params[0];
    params.remove_prefix(1);
  }
  const std::string_view inter = s.substr(params_end, j - params_end);
  const bool cell_size = marker == 0 && s[j] == 't' && params.starts_with("6;");
  if (marker == 0 && !cell_size) return {Found::kNone, 0};
  ApplyCsi(r, marker, params, inter, s[j]);
  return {Found::kAnswer, j + 1};
}

// The body of a string sequence (APC, DCS) whose body starts at `from` in
// s, up to its ESC \: found with the body's length, incomplete while its
// end may still come (at most `max` bytes), none when it cannot be one.
Match StringBody(std::string_view s, size_t from, size_t max) {
  for (size_t k = from; k < s.size(); ++k) {
    if (s[k] != kEsc) continue;
    if (k + 1 == s.size()) return {Found::kIncomplete, 0};
    if (s[k + 1] != '\\') return {Found::kNone, 0};
    return {Found::kAnswer, k - from};
  }
  return {s.size() > max ? Found::kNone : Found::kIncomplete, 0};
}

// The kitty graphics answer at s: ESC _ G keys ; message ESC \.
Match MatchKitty(AnswerReader& r, std::string_view s) {
  const Match body_end = StringBody(s, 3, kMaxKittyAnswer);
  if (body_end.found != Found::kAnswer) return body_end;
  const std::string_view body = s.substr(3, body_end.length);
  const size_t semicolon = body.find(';');
  if (semicolon != std::string_view::npos) {
    const std::string_view keys = body.substr(0, semicolon);
    const std::string_view message = body.substr(semicolon + 1);
    const bool ours = ("," + std::string(keys) + ",").find(",i=31,") != std::string::npos;
    if (ours && message == "OK") r.capabilities.kitty_graphics = true;
  }
  return {Found::kAnswer, 3 + body.size() + 2};
}

// Whether an SGR as DECRQSS gives it back holds the colour 1;2;3 of the
// probe: "0;38:2::1:2:3" (xterm), "38:2:1:2:3" (kitty) or "38;2;1;2;3".
bool KeepsProbeColour(std::string_view sgr) {
  std::string params(sgr);
  std::replace(params.begin(), params.end(), ':', ';');
  std::vector<int> n = Numbers(params);
  std::erase(n, -1);  // the empty colour space of "38:2::r:g:b"
  constexpr int kSet[] = {38, 2, 1, 2, 3};
  return std::search(n.begin(), n.end(), std::begin(kSet), std::end(kSet)) != n.end();
}

// A DECRQSS answer at s: ESC P 1 $ r the setting ESC \ (0 $ r when the
// terminal does not know what was asked).
Match MatchStatus(AnswerReader& r, std::string_view s) {
  const std::string_view head = s.substr(0, 5);
  if (!(std::string_view("\x1bP1$r").starts_with(head) ||
        std::string_view("\x1bP0$r").starts_with(head)))
    return {Found::kNone, 0};
  if (s.size() < 5) return {Found::kIncomplete, 0};
  const Match body_end = StringBody(s, 5, kMaxStatusAnswer);
  if (body_end.found != Found::kAnswer) return body_end;
  const std::string_view setting = s.substr(5, body_end.length);
  if (s[2] == '1' && setting.ends_with('m') &&
      KeepsProbeColour(setting.substr(0, setting.size() - 1)))
    r.capabilities.true_colour = true;
  return {Found::kAnswer, 5 + setting.size() + 2};
}

Match MatchAnswer(AnswerReader& r, std::string_view s) {
  if (s.size() < 2) return {Found::kIncomplete, 0};
  if (s[1] == '[') return MatchCsi(r, s);
  if (s[1] == '_') {
    if (s.size() < 3) return {Found::kIncomplete, 0};
    if (s[2] == 'G') return MatchKitty(r, s);
  }
  if (s[1] == 'P') return MatchStatus(r, s);
  return {Found::kNone, 0};
}

}  // namespace

std::string TmuxPassthrough(std::string_view sequence) {
  std::string out = "\x1bPtmux;";
  for (const char c : sequence) {
    if (c == kEsc) out += kEsc;
    out += c;
  }
  out += "\x1b\\";
  return out;
}

std::string ProbeQueries(bool inside_tmux) {
  std::string out;
  for (const std::string_view q : kQueries)
    out += inside_tmux ? TmuxPassthrough(q) : std::string(q);
  return out;
}

void ReadAnswers(AnswerReader& reader, std::string_view bytes, std::string& input) {
  std::string buffer = std::move(reader.held);
  reader.held.clear();
  buffer.append(bytes);
  const std::string_view s = buffer;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != kEsc) {
      const size_t next = std::min(s.find(kEsc, i), s.size());
      input.append(s.substr(i, next - i));
      i = next;
      continue;
    }
    const Match m = MatchAnswer(reader, s.substr(i));
    if (m.found == Found::kIncomplete) {
      reader.held = std::string(s.substr(i));
      return;
    }
    if (m.found == Found::kAnswer) {
      i += m.length;
    } else {
      // Not an answer: the Esc and what follows it are input.
      input += kEsc;
      ++i;
    }
  }
}

void FlushAnswers(AnswerReader& reader, std::string& input) {
  input += reader.held;
  reader.held.clear();
}

}  // namespace term
