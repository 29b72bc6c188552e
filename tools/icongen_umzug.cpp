// SPDX-License-Identifier: GPL-2.0-or-later
// Build-time icon maker for umzug: the first letters of the marquee's message
// as the marquee draws them, in square PNG files.
//
//   icongen_umzug SIZE FILE [SIZE FILE]...
//
// The letters are the first word of the message (the leading bullets and
// blanks are passed over), taken from the 8x8 font of the virtual PC's video
// ROM. As on the marquee's band each font pixel is two pixels wide, and the
// 17 rows of a letter show the stripe colours: row 0 repeats the stripe of
// row 1, row j (1..16) has stripe j - 1 and font row (j - 1) / 2. Set pixels
// take the mode-13h default colours of the stripes, clear pixels are black.
// A 32-pixel icon holds two such letters; larger icons enlarge them by
// SIZE / 32 and hold as many whole letters as fit.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/png.h"
#include "platform/pc/default_palettes.h"
#include "platform/pc/fonts.h"
#include "platform/pc/interrupts.h"
#include "umzug/umzug.h"

namespace {

constexpr int kLetterWidth = 16;   // 8 font columns of 2 pixels
constexpr int kLetterHeight = 17;  // font row 0 three rows high, rows 1..7 two each

// The stripe step that gives row j of a drawn letter its colour.
constexpr int StepOfRow(int j) {
  return j == 0 ? 0 : j - 1;
}

// The first `count` codes of the message from its first letter on.
std::string FirstLetters(size_t count) {
  umzug::UmzugState state;
  umzug::BuildMessage(state);
  size_t k = 0;
  while (k < state.MessageLength && (state.MessageText[k] == 0xF9 || state.MessageText[k] == ' ')) {
    ++k;
  }
  std::string word;
  for (; k < state.MessageLength && word.size() < count; ++k) {
    word += char(state.MessageText[k]);
  }
  return word;
}

void DrawLetter(host::Image& image, uint8_t code, int left, int top, int factor) {
  for (int j = 0; j < kLetterHeight; ++j) {
    const int r = StepOfRow(j);
    const uint8_t bits = pc::kFont8x8[size_t(code) * 8 + size_t(r / 2)];
    const pc::Rgb6 stripe = pc::DefaultMode13Dac(umzug::StripeColours[r]);
    for (int x = 0; x < kLetterWidth; ++x) {
      if (((bits << (x / 2)) & 0x80) == 0) continue;
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          image.Set(left + x * factor + dx, top + j * factor + dy,
                    {pc::Expand6(stripe.red), pc::Expand6(stripe.green), pc::Expand6(stripe.blue)});
        }
      }
    }
  }
}

bool MakeIcon(int size, const std::string& path) {
  const int factor = size / (2 * kLetterWidth);
  if (factor < 1) {
    std::fprintf(stderr, "icongen_umzug: %d pixels cannot hold two letters\n", size);
    return false;
  }
  const std::string word = FirstLetters(size_t(size / (kLetterWidth * factor)));
  host::Image image;
  image.Resize(size, size);  // the band's black
  const int left = (size - int(word.size()) * kLetterWidth * factor) / 2;
  const int top = (size - kLetterHeight * factor) / 2;
  for (size_t i = 0; i < word.size(); ++i) {
    DrawLetter(image, uint8_t(word[i]), left + int(i) * kLetterWidth * factor, top, factor);
  }
  std::string error;
  if (!host::WritePng(image, path, error)) {
    std::fprintf(stderr, "icongen_umzug: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: icongen_umzug SIZE FILE [SIZE FILE]...\n");
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024 || !MakeIcon(size, argv[i + 1])) return 1;
  }
  return 0;
}
