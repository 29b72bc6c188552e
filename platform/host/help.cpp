// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/help.h"

#include <string_view>
#include <vector>

#include "platform/host/key_names.h"
#include "platform/host/options.h"
#include "platform/host/os.h"

namespace host {
namespace {

constexpr size_t kHelpColumn = 24;  // where the options' descriptions start
constexpr size_t kHelpWidth = 79;

// "  --name=VALUE" and the option's help wrapped beside it; a quoted phrase
// stays on one line.
void AppendOption(std::string& text, const OptionEntry& o) {
  std::string line = "  " + OptionSyntax(o);
  // Two blanks at least must part the syntax from its description: 22 characters still fit beside
  // it, 23 put the description on the next line.
  if (line.size() + 2 > kHelpColumn) {
    text += line + "\n";
    line.clear();
  }
  // Pads the syntax, or the line just emptied, to the description column.
  line.resize(kHelpColumn, ' ');
  // Set while the line holds no word yet: such a word gets no blank before it and is placed even
  // when it is too long for the width, so the loop cannot stall.
  bool first = true;
  const std::string help = OptionHelp(o);
  std::string_view rest = help;
  while (!rest.empty()) {
    size_t blank = rest.find(' ');
    size_t quote = rest.find('"');
    // A quote that opens before the next blank moves the break to the first blank after its
    // closing quote. For "a b", c the blank at 2 lies between the quotes at 0 and 4, so the break
    // moves to 6. The loop repeats for a further quote in the same word. A missing quote is npos,
    // the largest value, and ends it.
    while (quote < blank) {
      const size_t closing = rest.find('"', quote + 1);
      // A quote that is never closed counts as ordinary text, and the line may break at the blank
      // already found.
      if (closing == std::string_view::npos) break;
      blank = rest.find(' ', closing);
      quote = rest.find('"', closing + 1);
    }
    const std::string_view word = rest.substr(0, blank);
    // When no blank is left, the word was the last one and the empty rest ends the loop.
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    if (!first && line.size() + 1 + word.size() > kHelpWidth) {
      text += line + "\n";
      line.assign(kHelpColumn, ' ');
      first = true;
    }
    if (!first) line += ' ';
    line += word;
    first = false;
  }
  text += line + "\n";
}

// The key names' groups ("A..Z", "Up Down ... Del"), joined by commas and
// wrapped without breaking a group.
void AppendKeyNames(std::string& text) {
  const std::vector<KeyNameGroup> groups = KeyNameGroups();
  std::string line;
  for (size_t i = 0; i < groups.size(); ++i) {
    const KeyNameGroup& g = groups[i];
    std::string item;
    for (const std::string_view name : g.names) {
      // A run's names are joined by dots, as in A..Z, the others by blanks.
      if (!item.empty()) item += g.run ? ".." : " ";
      item += name;
    }
    if (!g.note.empty()) ((item += " (") += g.note) += ')';
    // The comma joins the group before the width is checked, so it is counted and cannot start a
    // line.
    if (i + 1 < groups.size()) item += ',';
    // The 2 is the indent added on output and the 1 the joining blank: after 60 characters a group
    // of 16 just fits in 79 columns, one of 17 starts a new line.
    if (!line.empty() && 2 + line.size() + 1 + item.size() > kHelpWidth) {
      ((text += "  ") += line) += '\n';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += item;
  }
  ((text += "  ") += line) += '\n';
}

}  // namespace

std::string HelpText(const ProgramInfo& p) {
  const std::string name = p.name;
  std::string synopsis = "Usage: " + name + " [HOST OPTION]...";
  // Null and empty both mean that the program takes no arguments; the synopsis then ends after the
  // host options.
  if (p.arguments_synopsis && *p.arguments_synopsis) {
    synopsis += " [--] " + std::string(p.arguments_synopsis);
  }
  std::string text = synopsis + "\n";
  text += "Runs " + name +
          " on a virtual DOS PC with a VGA adapter, in a window or headless.\n"
          "\n"
          "Arguments that start with \"--\" are host options and never reach the program;\n"
          "\"--\" ends them. Everything else is the program's own DOS command line.\n"
          "Both --opt=value and --opt value work.\n"
          "\n"
          "Program arguments:\n";
  // The program's own text, indented like the options.
  std::string line;
  // A null help text is read as an empty one.
  for (const char* c = p.arguments_help ? p.arguments_help : ""; *c; ++c) {
    if (*c == '\n') {
      // Empty lines get no indent, so they carry no trailing blanks.
      text += (line.empty() ? "" : "  " + line) + "\n";
      line.clear();
    } else {
      line += *c;
    }
  }
  // A last line without its own line end is still pending here; the text that follows begins with
  // the line end it needs.
  if (!line.empty()) text += "  " + line;
  text +=
      "\n\n"
      "Host options:\n";
  // The list comes from the option table itself, in the table's order.
  for (const OptionEntry& o : HostOptions()) AppendOption(text, o);
  text +=
      "\n"
      "Key names for --key (case matters):\n";
  AppendKeyNames(text);
  text +=
      "\n"
      "In the window: Alt+Enter toggles full screen; PrintScreen saves the screen as\n"
      "" +
      name + "-0001.png, " + name +
      "-0002.png, ... in the current folder; Ctrl+Pause is\n"
      "Ctrl-Break; closing the window ends the program with exit code 255.\n" +
      ConsoleHelpText() +
      "\n"
      "Exit status:\n"
      "  the program's own: 0 after a normal run, 255 after Ctrl-Break or a closed\n"
      "  window, 203 when its memory ran out, others as the program sets them;\n"
      "  2    a bad host option or value, an output file that cannot be written,\n"
      "       or no display for the window\n"
      "  74   the text screen could not be written to standard output (a full disk,\n"
      "       for one); a line on standard error names the reason\n"
      "  124  --max-time ran out (a line on standard error says so)\n";
  return text;
}

std::string VersionText(const ProgramInfo& p) {
  return std::string(p.name) + " " + TU_VERSION + "\n";
}

std::string UsageHint(const ProgramInfo& p) {
  return "Try '" + std::string(p.name) + " --help'.\n";
}

}  // namespace host
