// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host/row_colours.h"

namespace host {
namespace {

pc::DacSet Shows(const pc::Frame& frame, int y) {
  pc::DacSet set;
  const uint8_t* row = &frame.pixels[size_t(y) * size_t(frame.width)];
  for (int x = 0; x < frame.width; ++x) set.Add(row[x]);
  return set;
}

}  // namespace

void RowsToRedraw(const pc::Frame& frame, const pc::FrameChanges& changes, RowColours& colours,
                  std::vector<pc::RowChange>& out) {
  out.clear();
  const size_t rows = size_t(frame.height);
  // A different number of rows also makes the kept sets useless, even without a reported geometry
  // change.
  if (changes.geometry || colours.known.size() != rows) {
    colours.shows.assign(rows, pc::DacSet{});
    colours.known.assign(rows, 0);
    if (changes.geometry) return;
  }
  // This must come before the early return below: the row's old set no longer matches its pixels,
  // and a later colour change would rely on it.
  for (const pc::RowChange& r : changes.rows) colours.known[size_t(r.y)] = 0;
  if (changes.colours.empty()) {
    out = changes.rows;
    return;
  }
  // Every row that shows a changed colour, whole (its unchanged pixels show
  // it too), merged with the rows whose pixels changed.
  auto pixels = changes.rows.begin();
  // Walks both lists in step, which needs changes.rows ascending with one entry per row. A row
  // listed whole already covers its changed pixels, so each row comes out at most once.
  for (int y = 0; y < frame.height; ++y) {
    const bool moved = pixels != changes.rows.end() && pixels->y == y;
    if (!colours.known[size_t(y)]) {
      colours.shows[size_t(y)] = Shows(frame, y);
      colours.known[size_t(y)] = 1;
    }
    if (colours.shows[size_t(y)].Meets(changes.colours)) {
      out.push_back({y, 0, frame.width});
    } else if (moved) {
      out.push_back(*pixels);
    }
    if (moved) ++pixels;
  }
}

}  // namespace host
