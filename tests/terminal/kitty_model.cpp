// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/terminal/kitty_model.h"

#include <zlib.h>

#include <cstring>

namespace terminal_test {
namespace {

// Each character adds 6 bits, and a byte leaves as soon as 8 are there. For "TWFu" the second
// character makes 12 bits: 4Dh goes out and 4 bits stay for the next. `ok` is only ever set to
// false, so the caller must start it as true.
std::vector<uint8_t> Base64(std::string_view s, bool& ok) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : s) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else if (c == '=') {
      // Padding ends the data, and the 2 or 4 bits left over are dropped.
      break;
    } else {
      ok = false;
      return out;
    }
    bits = bits << 6 | uint32_t(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(uint8_t(bits >> count));
    }
  }
  return out;
}

// Splits "a=T,f=24" into a map. A part with no '=' gets an empty value, and a key given twice
// keeps the later one.
std::map<std::string, std::string> Keys(std::string_view s) {
  std::map<std::string, std::string> keys;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view kv = s.substr(start, end - start);
    const size_t eq = kv.find('=');
    keys[std::string(kv.substr(0, eq))] =
        eq == std::string_view::npos ? "" : std::string(kv.substr(eq + 1));
    start = end + 1;
  }
  return keys;
}

// Gives -1 for a missing key, which the callers' comparisons then reject.
int Number(const std::map<std::string, std::string>& keys, const std::string& key) {
  const auto it = keys.find(key);
  return it == keys.end() ? -1 : std::stoi(it->second);
}

// A command gathered from its chunks. The keys are those of the first chunk, and the payload is
// decoded only when complete.
struct Pending {
  std::map<std::string, std::string> keys;
  std::string payload;
};

void Fail(KittyScreen& s, const std::string& what) {
  // Keeps the first error, since later ones may only follow from it.
  if (s.error.empty()) s.error = what;
}

void Finish(KittyScreen& s, const Pending& p) {
  const auto& k = p.keys;
  const std::string a = k.count("a") ? k.at("a") : "t";
  if (a == "d") {
    if (k.count("d") && k.at("d") == "I") s.images.erase(uint32_t(Number(k, "i")));
    return;
  }
  if (Number(k, "f") != 24 || !k.count("o") || k.at("o") != "z") return Fail(s, "not zlib RGB");
  bool ok = true;
  const std::vector<uint8_t> deflated = Base64(p.payload, ok);
  if (!ok) return Fail(s, "bad base64");
  const int w = Number(k, "s"), h = Number(k, "v");
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  // Goes in as the room available and comes back as the bytes written. Data for more pixels than s
  // times v fails in uncompress, data for fewer fails on the size.
  uLongf size = uLongf(rgb.size());
  if (uncompress(rgb.data(), &size, deflated.data(), uLong(deflated.size())) != Z_OK ||
      size != rgb.size())
    return Fail(s, "bad zlib data");
  const uint32_t id = uint32_t(Number(k, "i"));
  if (a == "T") {
    KittyImage& image = s.images[id];
    // The image lands where the cursor is, so the cursor must be placed before this command. An
    // image with the same id is replaced.
    image = {w, h, rgb, s.cursor_row, s.cursor_column, Number(k, "r"), Number(k, "c")};
    if (Number(k, "C") != 1) Fail(s, "the cursor would move");
    return;
  }
  if (a == "f") {
    // In an edit r is the number of the frame to change, not a count of rows as it is for T. Only
    // frame 1, the picture itself, is accepted.
    if (!s.images.count(id) || Number(k, "r") != 1) return Fail(s, "edit of no image");
    KittyImage& image = s.images[id];
    const int x = Number(k, "x"), y = Number(k, "y");
    if (x < 0 || y < 0 || x + w > image.width || y + h > image.height)
      return Fail(s, "edit outside");
    // Row by row, as the edit is usually narrower than the image. In an image 640 wide, x = 10 and
    // y = 2 start at byte (2 * 640 + 10) * 3 = 3870.
    for (int row = 0; row < h; ++row)
      std::memcpy(&image.rgb[(size_t(y + row) * image.width + x) * 3], &rgb[size_t(row) * w * 3],
                  size_t(w) * 3);
    return;
  }
  Fail(s, "unknown action " + a);
}

}  // namespace

// Accepts only cursor moves and graphics commands, and stops at anything else. Images and cursor
// live on in the screen between calls, but a command begun in one call must also end in it.
void FeedKitty(KittyScreen& s, std::string_view b) {
  Pending pending;
  bool open = false;
  size_t i = 0;
  while (i < b.size()) {
    if (b.substr(i, 2) == "\x1b[") {
      const size_t end = b.find('H', i);
      if (end == std::string_view::npos) return Fail(s, "unfinished CSI");
      const std::string_view params = b.substr(i + 2, end - i - 2);
      const size_t semi = params.find(';');
      // The terminal counts from 1 and the model from 0: "5;10H" is row 4, column 9.
      s.cursor_row = std::stoi(std::string(params.substr(0, semi))) - 1;
      s.cursor_column = std::stoi(std::string(params.substr(semi + 1))) - 1;
      i = end + 1;
    } else if (b.substr(i, 3) == "\x1b_G") {
      const size_t end = b.find("\x1b\\", i);
      if (end == std::string_view::npos) return Fail(s, "unfinished command");
      const std::string_view body = b.substr(i + 3, end - i - 3);
      const size_t semi = body.find(';');
      const auto keys = Keys(body.substr(0, semi));
      const std::string_view payload = semi == std::string_view::npos ? "" : body.substr(semi + 1);
      s.largest_chunk = std::max(s.largest_chunk, payload.size());
      if (!open) {
        pending = {keys, ""};
        // A delete is complete in itself, so it is carried out at once and opens no chain of
        // chunks.
        if (keys.count("a") && keys.at("a") == "d") {
          Finish(s, pending);
          i = end + 2;
          continue;
        }
      } else if (keys.size() != 1) {
        Fail(s, "keys in a further chunk");
      }
      pending.payload += payload;
      // m=1 announces another chunk. With m=0 or no m this one is the last, and the command is
      // carried out.
      open = keys.count("m") && keys.at("m") == "1";
      if (!open) Finish(s, pending);
      i = end + 2;
    } else {
      return Fail(s, "unexpected byte at " + std::to_string(i));
    }
  }
  if (open) Fail(s, "a command's chunks did not end");
}

}  // namespace terminal_test
