// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/kitty.h"

#include <zlib.h>

#include <algorithm>

namespace term {
namespace {

// Keeps a terminal's copy of the frame up to date with kitty graphics commands. EncodeKitty
// compares the size and place last sent with those wanted now: a difference deletes the old image
// and sends a whole new one, otherwise only damaged areas go out as edits. Either way the pixels
// are first converted into the picture's rgb buffer, then deflated, put into base64 and cut into
// chunks. The caller sets the place beforehand; the sent size and place are recorded here.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendBase64(std::string& out, const uint8_t* data, size_t size) {
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // One byte left over gives two characters and "==", two bytes give three characters and "=".
  if (i < size) {
    const uint32_t v = uint32_t(data[i]) << 16 | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
}

// Pixels x..x+w-1 of rows y..y+h-1 of the image as RGB bytes, deflated
// (zlib).
std::vector<uint8_t> Deflate(const host::Image& image, const FrameRect& r) {
  // The rectangle needs at least one row, since only the last row finishes the stream; EncodeKitty
  // passes no empty ones.
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  std::vector<uint8_t> out(deflateBound(&z, uLong(r.w) * r.h * 3));
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  std::vector<uint8_t> row(size_t(r.w) * 3);
  for (int y = r.y; y < r.y + r.h; ++y) {
    // The image's pixels are red, green, blue and a filler byte in memory.
    const auto* pixel = reinterpret_cast<const uint8_t*>(
        &image.pixels[size_t(y) * size_t(image.width) + size_t(r.x)]);
    // Drops the filler byte, so that four bytes per pixel in the image become three in the row.
    for (size_t x = 0; x < size_t(r.w); ++x) std::copy_n(pixel + 4 * x, 3, &row[3 * x]);
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y + 1 == r.y + r.h ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      const int status = deflate(&z, flush);
      // Before the last row it is enough that the input is used up. On the last, deflate may have
      // taken all input and still hold output, so the loop runs until the stream ends.
      if (z.avail_in == 0 && (flush != Z_FINISH || status == Z_STREAM_END)) break;
      // Out of room (the bound is for one call; rows come one by one).
      const size_t used = out.size() - z.avail_out;
      out.resize(out.size() * 2);
      // The resize may have moved the buffer, so the output pointer is set again behind the bytes
      // already written.
      z.next_out = out.data() + used;
      z.avail_out = uInt(out.size() - used);
    }
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One command with its payload: the keys go with the first chunk, each
// further chunk says only whether more follow.
void AppendCommand(std::string& out, const std::string& keys, const std::vector<uint8_t>& data) {
  std::string payload;
  AppendBase64(payload, data.data(), data.size());
  // The test for 0 lets an empty payload still send its command. A payload of 10000 characters
  // goes as 4096, 4096 and 1808, with m=1, 1 and 0.
  for (size_t at = 0; at == 0 || at < payload.size(); at += kKittyChunk) {
    const bool more = at + kKittyChunk < payload.size();
    out += "\x1b_G";
    if (at == 0) out += keys + ',';
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, kKittyChunk);
    out += "\x1b\\";
  }
}

// Refreshes just this rectangle of the kept image and sends it. The image must already have the
// frame's size, as offset and stride come from the frame's width.
void Edit(KittyPicture& p, const pc::Frame& frame, const FrameRect& r, std::string& out) {
  host::PackedDac dac;
  host::PackDac(frame, host::kRgbaBytes, dac);
  host::PackRows(frame, dac, r.y, r.y + r.h, r.x, r.x + r.w,
                 &p.rgb.pixels[size_t(r.y) * size_t(frame.width) + size_t(r.x)],
                 size_t(frame.width));
  AppendCommand(out,
                "a=f,r=1,i=" + std::to_string(p.id) + ",x=" + std::to_string(r.x) +
                    ",y=" + std::to_string(r.y) + ",s=" + std::to_string(r.w) +
                    ",v=" + std::to_string(r.h) + ",f=24,o=z,q=2",
                Deflate(p.rgb, r));
}

}  // namespace

std::string KittyDelete(uint32_t id) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

void EncodeKitty(KittyPicture& p, const pc::Frame& frame, const Damage& damage, std::string& out) {
  if (frame.width <= 0 || frame.height <= 0 || p.place.columns <= 0 || p.place.rows <= 0) return;
  const FrameRect whole{0, 0, frame.width, frame.height};
  // The whole frame is sent here, so damage is not looked at.
  if (p.width != frame.width || p.height != frame.height || !(p.placed == p.place)) {
    if (p.width > 0) out += KittyDelete(p.id);
    host::FrameToImage(frame, p.rgb);
    // Cursor positions count from 1 and cells from 0. The cursor goes first because the image is
    // placed where it stands.
    out +=
        "\x1b[" + std::to_string(p.place.row + 1) + ';' + std::to_string(p.place.column + 1) + 'H';
    // Shown at once, scaled to the cells, the cursor left where it is.
    AppendCommand(out,
                  "a=T,i=" + std::to_string(p.id) + ",f=24,s=" + std::to_string(frame.width) +
                      ",v=" + std::to_string(frame.height) +
                      ",o=z,c=" + std::to_string(p.place.columns) +
                      ",r=" + std::to_string(p.place.rows) + ",C=1,q=2",
                  Deflate(p.rgb, whole));
    // From here on, calls with the same size and place send only edits.
    p.width = frame.width;
    p.height = frame.height;
    p.placed = p.place;
    return;
  }
  if (damage.all) {
    Edit(p, frame, whole, out);
    return;
  }
  for (const FrameRect& r : damage.rects) {
    if (r.w > 0 && r.h > 0) Edit(p, frame, r, out);
  }
}

}  // namespace term
