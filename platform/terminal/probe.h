// SPDX-License-Identifier: GPL-2.0-or-later
// Finding out what the terminal can do, from the terminal itself: one write
// of queries that ends with a primary device attributes request (DA1), and
// the reading of the answers out of what comes back, which may hold key
// presses too. Terminals answer in the order they were asked, so the answer
// to DA1, which every terminal gives, comes last: once it is in, every
// answer that will come has come.
#pragma once

#include <string>
#include <string_view>

namespace term {

// The image id of the kitty graphics query, by which its answer is known.
inline constexpr int kKittyQueryId = 31;

// The queries in one string: the kitty graphics query (a=q), XTSMGRAPHICS
// for the sixel colour registers and size limit, the cell size in pixels
// (CSI 16 t), synchronized output (DECRQM 2026), 24-bit colour (a colour
// set and asked back by DECRQSS), and DA1. Inside tmux every
// one of them is wrapped in tmux's passthrough, DA1 too, since tmux answers
// DA1 itself and would hide what the outer terminal has.
std::string ProbeQueries(bool inside_tmux);

// A sequence in tmux's passthrough: ESC P tmux; the sequence with each ESC
// doubled, ESC \.
std::string TmuxPassthrough(std::string_view sequence);

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// What the answers said; what no answer said stays false or 0.
struct Capabilities {
  bool kitty_graphics = false;       // the kitty query was answered OK
  bool sixel = false;                // DA1 lists feature 4
  int sixel_registers = 0;           // XTSMGRAPHICS: colour registers
  PixelSize sixel_max;               // XTSMGRAPHICS: largest sixel image
  PixelSize cell;                    // one cell in pixels (CSI 16 t)
  bool synchronized_output = false;  // DECRQM 2026 knows the mode
  bool true_colour = false;          // DECRQSS gave a 24-bit colour back
  friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// Takes the terminal's answers out of the bytes read from it. An answer has
// a form no key sends: a CSI with a private marker (? > =), the cell size
// CSI 6;h;w t, the kitty graphics answer ESC _ G ... ESC \, the DECRQSS
// answer ESC P 1 $ r ... ESC \. The reader
// stays in use after the probe: a DA1 after each frame is the terminal's
// acknowledgement, and its answer must not reach the program either.
struct AnswerReader {
  Capabilities capabilities;
  int da1_answers = 0;  // DA1 answers read so far
  std::string held;     // the start of what may be an answer, waiting for its rest
};

// Reads `bytes`: answers go into `reader`, everything else (key presses,
// and what merely looks like the start of an answer once its rest shows it
// is none) is appended to `input`, in the order it came.
void ReadAnswers(AnswerReader& reader, std::string_view bytes, std::string& input);

// True while bytes are held that may still turn out to be an answer (a lone
// Esc, an unfinished sequence).
inline bool AnswerPending(const AnswerReader& reader) {
  return !reader.held.empty();
}

// When nothing more has come for a while (the wait after which a lone Esc is
// the Esc key): what is held was no answer and goes to `input`.
void FlushAnswers(AnswerReader& reader, std::string& input);

}  // namespace term
