// SPDX-License-Identifier: GPL-2.0-or-later
// Writes what README.md and the manual pages say of the host options from the
// host's own tables: README's option table and key names (between the lines
// "<!-- options: begin -->" and "<!-- options: end -->"), the manual pages'
// HOST OPTIONS items and KEYS list (between roff comments ".\" options:
// begin" / "end" and ".\" key names: begin" / "end") and the version in their
// title line. Everything else in those files is written by hand.
//
//   option_docs check SOURCE_DIR   exit status 1, naming the file and line,
//                                  when a file differs from what it makes
//   option_docs write SOURCE_DIR   rewrites the files that differ
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/help.h"
#include "platform/host/key_names.h"
#include "platform/host/options.h"

namespace {

constexpr size_t kWidth = 79;

std::string Shown(const host::OptionEntry& o) {
  return host::OptionSyntax(o);
}

// The pieces joined by blanks into lines of at most kWidth characters; a piece
// is never broken.
std::string Wrapped(const std::vector<std::string>& pieces) {
  std::string text, line;
  for (const std::string& piece : pieces) {
    if (!line.empty() && line.size() + 1 + piece.size() > kWidth) {
      text += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += piece;
  }
  return text + line + "\n";
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// What the help says, as sentences: a capital first letter and a full stop.
std::string Sentence(const host::OptionEntry& o) {
  std::string s = host::OptionHelp(o);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  return s + ".";
}

// ---- Manual pages -------------------------------------------------------------

// What the manual pages say of an option beyond its help.
struct ManualText {
  std::string_view option, text;
};
constexpr ManualText kManualTexts[] = {
    {"headless", "Its waits take no real time, so a run is exact and repeatable."},
    {"key", "The names are listed under KEYS."},
    {"hold",
     "The window's title then reads \"PROGRAM (beendet)\"; the exit status stays the program's "
     "own."},
    {"renderer",
     "With gpu, SDL's accelerated renderer scales the picture; with cpu, the picture is scaled on "
     "the CPU into the window's own pixels; auto takes the GPU where the display offers this "
     "process one, not on Xvfb or a remote X display."},
    {"help", "It lists the options, the key names and the exit statuses."},
};

// Text for roff: backslashes and hyphens escaped, quotation marks paired as
// typographic quotes.
std::string Roff(std::string_view text) {
  std::string out;
  bool open = true;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c == '"') {
      out += open ? "\\(lq" : "\\(rq";
      open = !open;
    } else {
      out += c;
    }
  }
  return out;
}

// Filled roff text, each sentence on lines of its own (roff then spaces
// sentences as it should); a line that would start with a control character
// is guarded.
std::string RoffLines(std::string_view text) {
  std::string lines;
  std::vector<std::string> sentence;
  for (const std::string& word : Words(text)) {
    const bool starts = word[0] >= 'A' && word[0] <= 'Z';
    if (starts && !sentence.empty() && sentence.back().back() == '.') {
      lines += Wrapped(sentence);
      sentence.clear();
    }
    sentence.push_back(word);
  }
  lines += Wrapped(sentence);
  std::string out;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) out += "\\&";
    out += line + "\n";
  }
  return out;
}

std::string ManOptions() {
  std::string out;
  for (const host::OptionEntry& o : host::HostOptions()) {
    out += ".TP\n";
    const std::string name = Roff("--" + std::string(o.name));
    if (o.value.empty()) {
      out += ".B " + name + "\n";
    } else if (o.value_optional) {
      out += ".BI " + name + "[= " + Roff(o.value) + " ]\n";
    } else {
      out += ".BI " + name + "= " + Roff(o.value) + "\n";
    }
    std::string text = Roff(Sentence(o));
    for (const ManualText& m : kManualTexts) {
      if (m.option == o.name) (text += ' ') += Roff(m.text);
    }
    out += RoffLines(text);
  }
  return out;
}

// An argument of a roff macro: quoted when it holds a blank.
std::string Argument(const std::string& text) {
  return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

// The groups in bold, the dots between a run's names, the notes and the
// commas in roman.
std::string ManKeys() {
  const std::vector<host::KeyNameGroup> groups = host::KeyNameGroups();
  std::string out = ".RS\n";
  for (size_t i = 0; i < groups.size(); ++i) {
    const host::KeyNameGroup& g = groups[i];
    std::vector<std::string> args;  // bold and roman by turns
    if (g.run) {
      args = {Roff(g.names.front()), "..", Roff(g.names.back())};
    } else {
      std::string names;
      for (const std::string_view n : g.names) (names += names.empty() ? "" : " ") += Roff(n);
      args = {Argument(names)};
    }
    std::string after;
    if (!g.note.empty()) after += " (" + Roff(g.note) + ")";
    if (i + 1 < groups.size()) after += ",";
    if (!after.empty()) args.push_back(Argument(after));
    out += args.size() == 1 ? ".B" : ".BR";
    for (const std::string& a : args) out += " " + a;
    out += "\n";
  }
  return out + ".RE\n";
}

// ---- README -------------------------------------------------------------------

// Markdown: a quoted phrase as code.
std::string Markdown(std::string_view text) {
  std::string out;
  for (const char c : text) out += c == '"' ? '`' : c;
  return out;
}

std::string ReadmeOptions() {
  std::string out = "| option | meaning |\n|---|---|\n";
  for (const host::OptionEntry& o : host::HostOptions()) {
    out += "| `" + Shown(o) + "` | " + Markdown(host::OptionHelp(o)) + " |\n";
  }
  std::vector<std::string> pieces = Words("Key names for `--key` (case matters):");
  const std::vector<host::KeyNameGroup> groups = host::KeyNameGroups();
  for (size_t i = 0; i < groups.size(); ++i) {
    const host::KeyNameGroup& g = groups[i];
    std::string piece = "`";
    for (const std::string_view n : g.names) {
      if (piece.size() > 1) piece += g.run ? "`..`" : " ";
      piece += n;
    }
    piece += '`';
    if (!g.note.empty()) ((piece += " (") += g.note) += ')';
    piece += i + 1 < groups.size() ? "," : ".";
    pieces.push_back(piece);
  }
  return out + "\n" + Wrapped(pieces);
}

// ---- Files --------------------------------------------------------------------

struct Part {
  std::string_view begin, end;  // the lines around it
  std::string text;
};

// `file` with each part between its lines replaced; nothing, and `error`
// set, when a part's lines are missing.
std::optional<std::string> WithParts(const std::string& file, const std::vector<Part>& parts,
                                     std::string& error) {
  std::string out = file;
  for (const Part& p : parts) {
    const std::string begin = ((std::string(1, '\n') += p.begin) += '\n');
    const std::string end = ((std::string(1, '\n') += p.end) += '\n');
    const size_t b = out.find(begin);
    const size_t e = b == std::string::npos ? b : out.find(end, b + begin.size() - 1);
    if (e == std::string::npos) {
      error = "no lines '" + std::string(p.begin) + "' and '" + std::string(p.end) + "'";
      return std::nullopt;
    }
    out.replace(b + begin.size(), e + 1 - (b + begin.size()), p.text);
  }
  return out;
}

// The title line's "tika 2.2.0" as the program's --version says it.
std::optional<std::string> WithVersion(const std::string& page, const char* program,
                                       std::string& error) {
  const size_t th = page.find("\n.TH ");
  const size_t open = th == std::string::npos ? th : page.find('"', th);
  const size_t close = open == std::string::npos ? open : page.find('"', open + 1);
  if (close == std::string::npos || page.find('\n', th + 1) < close) {
    error = "no title line '.TH NAME 1 DATE \"PROGRAM VERSION\" ...'";
    return std::nullopt;
  }
  std::string version = host::VersionText(host::ProgramInfo{program, "", "", nullptr});
  version.pop_back();  // its line break
  std::string out = page;
  out.replace(open + 1, close - open - 1, version);
  return out;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first line where `a` and `b` differ, counted from 1.
size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t line = 1;
  for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) line += a[i] == '\n';
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "check" && mode != "write") {
    std::fprintf(stderr, "usage: option_docs check|write SOURCE_DIR\n");
    return 2;
  }
  const std::string root = argv[2];
  for (const ManualText& m : kManualTexts) {
    bool known = false;
    for (const host::OptionEntry& o : host::HostOptions()) known = known || o.name == m.option;
    if (!known) {
      std::fprintf(stderr, "option_docs: a manual text for --%.*s, an option the table lacks\n",
                   int(m.option.size()), m.option.data());
      return 2;
    }
  }
  const std::vector<Part> man_parts = {
      {".\\\" options: begin", ".\\\" options: end", ManOptions()},
      {".\\\" key names: begin", ".\\\" key names: end", ManKeys()}};
  struct Document {
    std::string path;
    const char* program;  // a manual page's program; nullptr for the README
  };
  const Document documents[] = {
      {"README.md", nullptr}, {"share/man/tika.1", "tika"}, {"share/man/umzug.1", "umzug"}};
  int status = 0;
  for (const Document& d : documents) {
    const std::string path = root + "/" + d.path;
    const std::string now = Read(path);
    std::string error;
    std::optional<std::string> made;
    if (d.program) {
      made = WithParts(now, man_parts, error);
      if (made) made = WithVersion(*made, d.program, error);
    } else {
      made = WithParts(now, {{"<!-- options: begin -->", "<!-- options: end -->", ReadmeOptions()}},
                       error);
    }
    if (!made) {
      std::fprintf(stderr, "option_docs: %s: %s\n", path.c_str(), error.c_str());
      return 2;
    }
    if (*made == now) continue;
    if (mode == "write") {
      std::ofstream(path, std::ios::binary) << *made;
      std::printf("option_docs: wrote %s\n", d.path.c_str());
      continue;
    }
    std::fprintf(stderr,
                 "option_docs: %s differs from what the option table makes, from line %zu on; "
                 "`cmake --build BUILD --target update_docs` writes it\n",
                 path.c_str(), FirstDifference(now, *made));
    status = 1;
  }
  return status;
}
