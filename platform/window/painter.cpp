// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/painter.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Stretches a frame of colour indices onto a 32-bit canvas and reports the bands of canvas rows it
// touched. A paint first decides between everything and the changed rows, lists the picture rows
// with their columns, and then paints them one by one. Rows already scaled or blended in the same
// paint are copied through the row cache, so its reset, forgetting and start of paint must come
// before the first row. The layout is remembered to notice when a partial paint would no longer
// match the canvas.
bool Fits(const pc::Frame& frame, const Canvas& canvas, const PictureRect& picture) {
  return canvas.width > 0 && canvas.height > 0 && frame.width > 0 && frame.height > 0 &&
         picture.x >= 0 && picture.y >= 0 && picture.w > 0 && picture.h > 0 &&
         picture.x + picture.w <= canvas.width && picture.y + picture.h <= canvas.height;
}

// The border round the picture.
void PaintBorder(const Canvas& canvas, const PictureRect& picture, uint32_t border) {
  for (int y = 0; y < canvas.height; ++y) {
    uint32_t* row = canvas.pixels + size_t(y) * size_t(canvas.pitch);
    if (y < picture.y || y >= picture.y + picture.h) {
      std::fill_n(row, canvas.width, border);
    } else {
      std::fill_n(row, picture.x, border);
      std::fill_n(row + picture.x + picture.w, canvas.width - picture.x - picture.w, border);
    }
  }
}

// Extends the last band when y follows directly on it, so rows must arrive in ascending order: 4,
// 5, 9 give {4, 2} and {9, 1}.
void AddRow(std::vector<RowSpan>& spans, int y) {
  if (!spans.empty() && spans.back().y + spans.back().h == y) {
    ++spans.back().h;
  } else {
    spans.push_back({y, 1});
  }
}

}  // namespace

std::vector<RowSpan> MonitorPainter::Paint(const pc::Frame& frame, const pc::FrameChanges& changes,
                                           const Canvas& canvas, const PictureRect& picture,
                                           const PixelFormat32& format, bool full) {
  std::vector<RowSpan> spans;
  if (!Fits(frame, canvas, picture)) return spans;
  PackedDac dac;
  PackDac(frame, format, dac);
  // Set at every paint, since the colours can change while the layout stays the same.
  scaler_.SetDac(dac);
  const Layout layout{frame.width, frame.height, picture, canvas.width, canvas.height, format};
  full = full || !painted_ || changes.geometry || changes.border || !(layout == layout_);
  if (full) {
    scaler_.Build(frame.width, picture.w);
    // The row filter depends on the two heights alone, so a full paint for another reason, such as
    // a new border colour, keeps it.
    if (rows_.source() != frame.height || rows_.target() != picture.h) {
      rows_.Build(frame.height, picture.h);
    }
    PaintBorder(canvas, picture, dac[frame.border]);
    spans.push_back({0, canvas.height});
    // Every row is about to be painted, so the colours recorded per row and the cached rows start
    // afresh.
    colours_.known.clear();
    cache_.Reset(frame.height);
    ListEveryRow(picture);
  } else {
    ListChangedRows(frame, changes);
  }
  cache_.BeginPaint(frame.height, to_paint_.size());
  for (const RowToPaint& p : to_paint_) {
    PaintRow(frame, canvas, picture, p);
    // A full paint has already reported the whole canvas as one span.
    if (!full) AddRow(spans, picture.y + p.y);
  }
  layout_ = layout;
  painted_ = true;
  return spans;
}

void MonitorPainter::ListEveryRow(const PictureRect& picture) {
  to_paint_.clear();
  for (int py = 0; py < picture.h; ++py) to_paint_.push_back({py, 0, picture.w});
}

void MonitorPainter::ListChangedRows(const pc::Frame& frame, const pc::FrameChanges& changes) {
  RowsToRedraw(frame, changes, colours_, redraw_);
  // Rows whose pixels changed must leave the cache before PaintRow asks it which rows are alike.
  cache_.Forget(changes.rows);
  dirty_.assign(size_t(frame.height), 0);
  // Not cleared: the entries are read only for rows that dirty_ marks in this paint.
  changed_from_.resize(dirty_.size());
  changed_to_.resize(dirty_.size());
  for (const pc::RowChange& r : redraw_) {
    dirty_[size_t(r.y)] = 1;
    changed_from_[size_t(r.y)] = r.x0;
    changed_to_[size_t(r.y)] = r.x1;
  }
  // Each picture row made of one of them, once, with the picture columns
  // that show the frame columns to draw of all the frame rows it is made of.
  const AxisFilter& columns = scaler_.columns();
  to_paint_.clear();
  int next = 0;
  for (const pc::RowChange& r : redraw_) {
    // Starting at next keeps a picture row shared by two frame rows from being listed twice. For
    // 200 onto 480, picture row 2 shows frame rows 0 and 1: row 0 ends at 3, so row 1 starts at 3
    // and not at its own first, 2. This needs redraw_ in ascending order.
    for (int py = std::max(next, rows_.first_showing(r.y)); py < rows_.end_showing(r.y); ++py) {
      const AxisFilter::Tap* t = rows_.begin(py);
      // An inverted span to start with, so the first dirty frame row sets both ends. Clean frame
      // rows add nothing, as their columns look the same as before.
      int from = frame.width, to = 0;
      for (int i = 0; i < rows_.count(py); ++i) {
        if (!dirty_[size_t(t[i].index)]) continue;
        from = std::min(from, changed_from_[size_t(t[i].index)]);
        to = std::max(to, changed_to_[size_t(t[i].index)]);
      }
      // (Frame row r.y is one of them: the span is never empty.)
      to_paint_.push_back({py, columns.first_showing(from), columns.end_showing(to - 1)});
    }
    next = std::max(next, rows_.end_showing(r.y));
  }
}

void MonitorPainter::PaintRow(const pc::Frame& frame, const Canvas& canvas,
                              const PictureRect& picture, const RowToPaint& p) {
  const int x0 = p.x0, x1 = p.x1;
  const AxisFilter::Tap* t = rows_.begin(p.y);
  const int n = rows_.count(p.y);
  const size_t bytes = size_t(x1 - x0) * 4;
  const int cy = picture.y + p.y;
  uint32_t* row = canvas.pixels + size_t(cy) * size_t(canvas.pitch) + picture.x;
  uint32_t* dst = row + x0;
  // Frame rows are replaced by the row the cache names for their likes, so equal rows share one
  // scaled result. With more than two taps the cache is left out and -1 is just a filler.
  const int a = n <= 2 ? cache_.Alike(frame, t[0].index) : -1;
  const int b = n == 2 ? cache_.Alike(frame, t[1].index) : a;
  if (n <= 2 && a == b) {
    // One frame row (or two alike): its scaled pixels, scaled straight into
    // the canvas the first time.
    int& shown_at = cache_.shown_at(a);
    if (shown_at >= 0 || cache_.IsScaled(a)) {
      std::memcpy(dst, Source(frame, canvas, picture.x, a, x0, x1) + x0, bytes);
    } else {
      scaler_.Scale(frame, a, row, x0, x1);
    }
    // Later picture rows of the same frame row copy from this canvas row. The first one stays
    // recorded.
    if (shown_at < 0) shown_at = cy;
  } else if (n == 2) {
    // Two frame rows blended, or a canvas row painted alike before. (A
    // canvas row painted in part shows its frame rows whole: the rest of it
    // did not change.)
    const uint64_t key = uint64_t(a) << 32 | uint64_t(b) << 9 | uint64_t(t[1].weight);
    RowCache::Blend& blend = cache_.FindBlend(key);
    if (blend.at >= 0) {
      const uint32_t* same = canvas.pixels + size_t(blend.at) * size_t(canvas.pitch);
      std::memcpy(dst, same + picture.x + x0, bytes);
    } else {
      const uint32_t* first = Source(frame, canvas, picture.x, a, x0, x1);
      const uint32_t* second = Source(frame, canvas, picture.x, b, x0, x1);
      BlendRow(dst, first + x0, second + x0, t[1].weight, x1 - x0);
      // Records where this blend now stands, so that a later row with the same two rows and weight
      // is a plain copy.
      blend = {key, cy};
    }
  } else {
    // Shrinking by more than two: every frame row anew.
    const AxisFilter& columns = scaler_.columns();
    const PackedDac& dac = scaler_.dac();
    for (int x = x0; x < x1; ++x) {
      // The outer mix runs over the frame rows, the inner one over the columns of each. Colours
      // are looked up before mixing, because the mean of two DAC indices would not be a mean of
      // their colours.
      row[x] = Mix(t, t + n, [&](int r) {
        const uint8_t* src = &frame.pixels[size_t(r) * size_t(frame.width)];
        return Mix(columns.begin(x), columns.end(x), [&](int col) { return dac[src[col]]; });
      });
    }
  }
}

const uint32_t* MonitorPainter::Source(const pc::Frame& frame, const Canvas& canvas, int x, int y,
                                       int x0, int x1) {
  if (const int at = cache_.shown_at(y); at >= 0) {
    // Shifted by the picture's left edge, so callers can index the result by picture column, as
    // they do with a row from the cache.
    return canvas.pixels + size_t(at) * size_t(canvas.pitch) + x;
  }
  return cache_.Scaled(scaler_, frame, y, x0, x1);
}

}  // namespace host
