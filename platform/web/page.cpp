// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/page.h"

#include <emscripten.h>

#include <array>

namespace web {
namespace {

// The script gets a view of the program's memory, not a copy: four bytes a pixel, so 256000 for
// 320 x 200. It covers the whole picture, while y0 and y1 only tell which rows changed.
EM_JS(void, tu_page_draw, (const uint8_t* rgba, int width, int height, int y0, int y1), {
  Module.page.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, y0, y1);
});

EM_JS(void, tu_page_border, (int red, int green, int blue),
      { Module.page.setBorder(red, green, blue); });

// The C++ call stack is suspended until the promise resolves. The browser runs its own events
// meanwhile, which is how new keys can get into the page's queue during a wait.
EM_ASYNC_JS(void, tu_page_wait, (double ms), { await Module.page.wait(ms); });

// Copies the next key's code and key (UTF-8) into the buffers; returns its
// modifiers (1 shift, 2 ctrl, 4 alt), or -1 when there is none.
EM_JS(int, tu_page_next_key, (char* code, int code_size, char* key, int key_size), {
  const e = Module.page.keys.shift();
  if (!e) return -1;
  stringToUTF8(e.code, code, code_size);
  stringToUTF8(e.key, key, key_size);
  return (e.shift ? 1 : 0) | (e.ctrl ? 2 : 0) | (e.alt ? 4 : 0);
});

EM_JS(void, tu_page_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, tu_page_note, (const char* line), { console.info(UTF8ToString(line)); });

EM_JS(void, tu_page_error, (const char* line, int exit_code),
      { Module.page.showError(UTF8ToString(line), exit_code); });

EM_JS(void, tu_page_finish, (int exit_code, const char* text),
      { Module.page.finish(exit_code, UTF8ToString(text)); });

}  // namespace

void Page::Draw(const uint8_t* rgba, int width, int height, int y0, int y1) {
  tu_page_draw(rgba, width, height, y0, y1);
}

void Page::SetBorder(pc::Rgb8 c) {
  tu_page_border(c.red, c.green, c.blue);
}

void Page::Wait(double ms) {
  tu_page_wait(ms);
}

std::optional<BrowserKeyEvent> Page::NextKey() {
  // KeyboardEvent codes and keys are short names or one character.
  std::array<char, 64> code{}, key{};
  // stringToUTF8 cuts a longer name to fit and always ends it with a zero byte, so both arrays can
  // be read as C strings. A result of 0 is a key without modifiers and only a negative one means
  // an empty queue; Shift with Alt gives 5.
  const int modifiers =
      tu_page_next_key(code.data(), int(code.size()), key.data(), int(key.size()));
  if (modifiers < 0) return std::nullopt;
  return BrowserKeyEvent{code.data(), key.data(), (modifiers & 1) != 0, (modifiers & 2) != 0,
                         (modifiers & 4) != 0};
}

void Page::SetTitle(const std::string& title) {
  tu_page_title(title.c_str());
}

void Page::Note(const std::string& line) {
  tu_page_note(line.c_str());
}

void Page::ShowError(const std::string& line, int exit_code) {
  tu_page_error(line.c_str(), exit_code);
}

void Page::Finish(int exit_code, const std::string& text) {
  // The text is passed as a C string, so a zero byte within it would end it there.
  tu_page_finish(exit_code, text.c_str());
}

}  // namespace web
