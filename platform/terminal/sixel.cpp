// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/sixel.h"

#include <algorithm>
#include <array>

namespace term {
namespace {

int CeilDiv(int64_t a, int64_t b) {
  return int((a + b - 1) / b);
}

// The first picture pixel that shows frame pixel f or one after it (frame
// pixel of picture pixel p: p * frame / picture).
int FirstShowing(int f, int frame, int picture) {
  return CeilDiv(int64_t(f) * picture, frame);
}

bool Overlap(int a0, int a1, int b0, int b1) {
  return a0 <= b1 && b0 <= a1;
}

// Sixel colours are percentages.
int Percent(uint8_t v) {
  return (v * 100 + 127) / 255;
}

// `count` sixels of one pattern: as a repeat when that is shorter.
void AppendRun(std::string& out, int count, char sixel) {
  if (count > 3) {
    out += '!' + std::to_string(count) + sixel;
  } else {
    out.append(size_t(count), sixel);
  }
}

// One band: picture pixels x0..x1-1 of rows y0..y1-1 at the cursor.
void EncodeBand(const SixelPicture& picture, const pc::Frame& frame, int x0, int x1, int y0, int y1,
                std::string& out) {
  const int pw = picture.place.picture.width, ph = picture.place.picture.height;
  const int w = x1 - x0;
  std::vector<int> xs(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) xs[size_t(i)] = int(int64_t(x0 + i) * frame.width / pw);
  const auto frame_row = [&](int y) {
    return &frame.pixels[size_t(int64_t(y) * frame.height / ph) * frame.width];
  };
  // Transparent where no bit is set, so a last sixel row that reaches past
  // the band leaves what is below it alone; square pixels.
  out += "\x1bP0;1;0q\"1;1;" + std::to_string(w) + ';' + std::to_string(y1 - y0);
  // The band's palette: a colour register for each DAC entry it shows,
  // numbered from 0, so that a terminal with fewer registers than the DAC
  // has entries shows it.
  std::array<int, 256> reg;
  reg.fill(-1);
  int registers = 0;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = frame_row(y);
    for (const int x : xs) {
      if (reg[row[x]] >= 0) continue;
      reg[row[x]] = registers++;
      const pc::Rgb8 c = frame.dac[row[x]];
      out += '#' + std::to_string(reg[row[x]]) + ";2;" + std::to_string(Percent(c.red)) + ';' +
             std::to_string(Percent(c.green)) + ';' + std::to_string(Percent(c.blue));
    }
  }
  // Per sixel row the colours are painted from the most frequent to the
  // least, each over its own columns and also over the pixels of colours
  // still to come, which paint over it: masks with fewer changes than the
  // colour's own pixels would give.
  std::vector<std::array<uint8_t, 6>> columns(static_cast<size_t>(w));
  for (int top = y0; top < y1; top += 6) {
    const int lines = std::min(6, y1 - top);
    std::array<int, 256> count{}, first{}, last{};
    std::vector<uint8_t> order;
    for (int r = 0; r < lines; ++r) {
      const uint8_t* row = frame_row(top + r);
      for (int i = 0; i < w; ++i) {
        const uint8_t c = row[xs[size_t(i)]];
        columns[size_t(i)][size_t(r)] = c;
        if (count[c]++ == 0) {
          order.push_back(c);
          first[c] = last[c] = i;
        }
        first[c] = std::min(first[c], i);
        last[c] = std::max(last[c], i);
      }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&count](uint8_t a, uint8_t b) { return count[a] > count[b]; });
    std::array<uint8_t, 256> rank{};
    for (size_t k = 0; k < order.size(); ++k) rank[order[k]] = uint8_t(k);
    for (size_t k = 0; k < order.size(); ++k) {
      const uint8_t c = order[k];
      if (k > 0) out += '$';
      out += '#' + std::to_string(reg[c]);
      AppendRun(out, first[c], '?');
      int run = 0;
      char pending = 0;
      for (int i = first[c]; i <= last[c]; ++i) {
        int bits = 0;
        for (int r = 0; r < lines; ++r) {
          if (rank[columns[size_t(i)][size_t(r)]] >= k) bits |= 1 << r;
        }
        const char sixel = char(63 + bits);
        if (run > 0 && sixel != pending) {
          AppendRun(out, run, pending);
          run = 0;
        }
        pending = sixel;
        ++run;
      }
      AppendRun(out, run, pending);
    }
    if (top + 6 < y1) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace

std::vector<CellRect> SixelBands(const SixelPicture& picture, const pc::Frame& frame,
                                 const Damage& damage) {
  const SixelPlacement& place = picture.place;
  const int pw = place.picture.width, ph = place.picture.height;
  const int cw = picture.cell.width, ch = picture.cell.height;
  std::vector<CellRect> bands;
  if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0 || frame.width <= 0 || frame.height <= 0)
    return bands;
  std::vector<FrameRect> rects = damage.rects;
  if (damage.all || picture.drawn != place) rects = {{0, 0, frame.width, frame.height}};
  for (const FrameRect& r : rects) {
    const int py0 = FirstShowing(r.y, frame.height, ph),
              py1 = FirstShowing(r.y + r.h, frame.height, ph);
    const int px0 = FirstShowing(r.x, frame.width, pw),
              px1 = FirstShowing(r.x + r.w, frame.width, pw);
    if (py0 >= py1 || px0 >= px1) continue;  // shown by no picture pixel
    CellRect b;
    b.row = py0 / ch;
    b.rows = CeilDiv(py1, ch) - b.row;
    b.column = px0 / cw;
    b.columns = CeilDiv(px1, cw) - b.column;
    bands.push_back(b);
  }
  // Merge bands that share cells until none do.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < bands.size() && !merged; ++i) {
      for (size_t j = i + 1; j < bands.size() && !merged; ++j) {
        CellRect& a = bands[i];
        const CellRect& b = bands[j];
        if (!Overlap(a.row, a.row + a.rows - 1, b.row, b.row + b.rows - 1) ||
            !Overlap(a.column, a.column + a.columns, b.column, b.column + b.columns))
          continue;
        const int r1 = std::max(a.row + a.rows, b.row + b.rows);
        const int c1 = std::max(a.column + a.columns, b.column + b.columns);
        a.row = std::min(a.row, b.row);
        a.column = std::min(a.column, b.column);
        a.rows = r1 - a.row;
        a.columns = c1 - a.column;
        bands.erase(bands.begin() + long(j));
        merged = true;
      }
    }
  }
  std::sort(bands.begin(), bands.end(), [](const CellRect& a, const CellRect& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  return bands;
}

void EncodeSixel(SixelPicture& picture, const pc::Frame& frame, const Damage& damage,
                 std::string& out) {
  if (!damage.Any() && picture.drawn == picture.place) return;
  const std::vector<CellRect> bands = SixelBands(picture, frame, damage);
  const PixelSize size = picture.place.picture;
  for (const CellRect& b : bands) {
    const int x0 = b.column * picture.cell.width, y0 = b.row * picture.cell.height;
    const int x1 = std::min((b.column + b.columns) * picture.cell.width, size.width);
    const int y1 = std::min((b.row + b.rows) * picture.cell.height, size.height);
    out += "\x1b[" + std::to_string(picture.place.cells.row + b.row + 1) + ';' +
           std::to_string(picture.place.cells.column + b.column + 1) + 'H';
    EncodeBand(picture, frame, x0, x1, y0, y1, out);
  }
  if (!bands.empty()) picture.drawn = picture.place;
}

}  // namespace term
