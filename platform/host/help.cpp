#include "platform/host/help.h"

namespace host {

std::string HelpText(const ProgramInfo& p) {
  const std::string name = p.name;
  std::string synopsis = "Usage: " + name + " [HOST OPTION]...";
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
  for (const char* c = p.arguments_help ? p.arguments_help : ""; *c; ++c) {
    if (*c == '\n') {
      text += (line.empty() ? "" : "  " + line) + "\n";
      line.clear();
    } else {
      line += *c;
    }
  }
  if (!line.empty()) text += "  " + line;
  text +=
      "\n\n"
      "Host options:\n"
      "  --headless            no window: a virtual clock, as fast as the program allows\n"
      "  --date=YYYY-MM-DD     the DOS date, 1980-01-01 to 2099-12-31 (default: the\n"
      "                        host's local date); the weekday follows from it\n"
      "  --time=HH:MM[:SS]     the DOS time at the start (default: the host's local\n"
      "                        time); it runs on from there. Without either option\n"
      "                        the window's DOS date and time follow the host's\n"
      "                        clock, also when it is set while the program runs;\n"
      "                        headless, they start from it and run on the virtual\n"
      "                        clock\n"
      "  --key=MS:NAME         press the key NAME at MS milliseconds after the start;\n"
      "                        repeatable\n"
      "  --screenshot=MS:FILE  write the screen as shown at MS milliseconds to the PNG\n"
      "                        file FILE, at the mode's own size (640x480, 320x200,\n"
      "                        720x400 or 360x400); repeatable; one still pending when\n"
      "                        the program ends shows the final screen\n"
      "  --dump-screen=FILE    at exit, write to FILE the line\n"
      "                        \"TEXTSCREEN cols rows cursor_row cursor_col\" (the cursor\n"
      "                        counted from 1) followed by the text page's raw bytes,\n"
      "                        character and attribute per cell, row by row; when a\n"
      "                        graphics mode is shown, only the line \"GRAPHICS mode\"\n"
      "                        (the BIOS mode number in decimal, 18 or 19)\n"
      "  --startup-mode=N      the video mode at the start: 0-3, 7, 259 (80x50 text),\n"
      "                        18 (640x480, 16 colours) or 19 (320x200, 256 colours);\n"
      "                        default 3\n"
      "  --max-time=MS         headless: end with exit code 124 when the program still\n"
      "                        runs at MS milliseconds (default 600000)\n"
      "  --scale=N             window size: the picture N times 640x480 (1 to 16; in\n"
      "                        points on a HiDPI display; default: 2 when that fits\n"
      "                        the desktop, else 1, else as large as fits)\n"
      "  --fullscreen          start in full screen\n"
      "  --help                show this help and exit\n"
      "  --version             show the version and exit\n"
      "\n"
      "Key names for --key (case matters):\n"
      "  Enter Esc Space Tab Backspace, A..Z, a..z, 0..9, F1..F12,\n"
      "  Up Down Left Right Home End PgUp PgDn Ins Del,\n"
      "  Ctrl-A..Ctrl-Z (Ctrl-C is an ordinary key), Ctrl-Break\n"
      "\n"
      "In the window: Alt+Enter toggles full screen; PrintScreen saves the screen as\n"
      "" +
      name + "-0001.png, " + name +
      "-0002.png, ... in the current folder; Ctrl+Pause is\n"
      "Ctrl-Break; closing the window ends the program with exit code 255.\n"
      "Ctrl-C in the terminal is Ctrl-Break for the program.\n"
      "\n"
      "At exit, the text screen's rows above the cursor (and the cursor's row up to\n"
      "the cursor) are printed to standard output as UTF-8, in colour when it is a\n"
      "terminal; nothing when a graphics mode is shown. The window closes as the\n"
      "program ends: its final text screen stays in the terminal it was started\n"
      "from. Started without one (from a desktop menu), that screen goes wherever\n"
      "standard output goes and the window's last picture vanishes at once.\n"
      "\n"
      "Exit status:\n"
      "  the program's own: 0 after a normal run, 255 after Ctrl-Break or a closed\n"
      "  window, 203 when its memory ran out, others as the program sets them;\n"
      "  2    a bad host option or value, an output file that cannot be written,\n"
      "       or no display for the window\n"
      "  124  --max-time ran out\n";
  return text;
}

std::string VersionText(const ProgramInfo& p) {
  return std::string(p.name) + " " + TU_VERSION + "\n";
}

std::string UsageHint(const ProgramInfo& p) {
  return "Try '" + std::string(p.name) + " --help'.\n";
}

}  // namespace host
