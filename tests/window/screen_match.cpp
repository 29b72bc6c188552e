// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/window/screen_match.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "platform/window/window.h"

namespace window_test {
namespace {

// Decides whether a captured window shows a given frame by mapping each window pixel back to the
// frame pixel under its centre. Compare does the work and counts wrong pixels here, keeping a text
// for the first one only. Mismatch runs it to the end for a full count, while FindShown runs it
// over many candidates, first on a coarse grid and then in full on those that pass.
struct Result {
  long bad = 0;  // window pixels that are wrong
  std::string first;
};

void Note(Result& r, int x, int y, Rgb got, const std::string& wanted) {
  if (r.bad++ == 0) {
    std::ostringstream s;
    s << "at (" << x << "," << y << ") " << got << " instead of " << wanted;
    r.first = s.str();
  }
}

// Stops counting beyond `give_up` wrong pixels. With `step` > 1 only every
// step-th pixel of every step-th row is looked at, and not the mean colour: a
// quick test that rules most wrong frames out.
Result Compare(const Picture& window, const Picture& frame, Rgb border, Scaling scaling,
               long give_up, int step = 1) {
  Result r;
  // Without pixels there is nothing to compare, so this counts as one error and can't pass as a
  // match.
  if (window.width <= 0 || frame.width <= 0) {
    r.bad = 1;
    r.first = "no pixels";
    return r;
  }
  const host::PictureRect p = host::PictureArea(window.width, window.height);
  double got_sum[3] = {0, 0, 0}, want_sum[3] = {0, 0, 0};
  // The limit is checked once a row, so bad can end above give_up by the rest of a row.
  for (int y = 0; y < window.height && r.bad <= give_up; y += step) {
    for (int x = 0; x < window.width; x += step) {
      const Rgb got = window.At(x, y);
      const int px = x - p.x, py = y - p.y;
      if (px < 0 || py < 0 || px >= p.w || py >= p.h) {
        // The border has to match exactly in both scaling modes, and stays out of the colour sums.
        if (!(got == border)) {
          std::ostringstream s;
          s << "the border " << border;
          Note(r, x, y, got, s.str());
        }
        continue;
      }
      // The frame position under the pixel's centre.
      const double cx = (px + 0.5) * frame.width / p.w;
      const double cy = (py + 0.5) * frame.height / p.h;
      // With a picture twice as wide as the frame, px 3 gives 3.5 / 2 = 1.75, so frame column 1.
      // The min keeps rounding from stepping past the last column.
      const int fx = std::min(int(cx), frame.width - 1);
      const int fy = std::min(int(cy), frame.height - 1);
      const Rgb centre = frame.At(fx, fy);
      got_sum[0] += got.r, got_sum[1] += got.g, got_sum[2] += got.b;
      want_sum[0] += centre.r, want_sum[1] += centre.g, want_sum[2] += centre.b;
      if (scaling == Scaling::kExact) {
        if (!(got == centre)) {
          std::ostringstream s;
          s << centre << " of frame pixel (" << fx << "," << fy << ")";
          Note(r, x, y, got, s.str());
        }
        continue;
      }
      uint8_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
      // Up to 3x3 frame pixels, cut off at the edges: a corner has only 4.
      for (int ny = std::max(fy - 1, 0); ny <= std::min(fy + 1, frame.height - 1); ++ny) {
        for (int nx = std::max(fx - 1, 0); nx <= std::min(fx + 1, frame.width - 1); ++nx) {
          const Rgb c = frame.At(nx, ny);
          const uint8_t v[3] = {c.r, c.g, c.b};
          for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
          }
        }
      }
      const uint8_t g[3] = {got.r, got.g, got.b};
      for (int i = 0; i < 3; ++i) {
        if (g[i] < lo[i] || g[i] > hi[i]) {
          std::ostringstream s;
          s << "a colour between " << Rgb{lo[0], lo[1], lo[2]} << " and "
            << Rgb{hi[0], hi[1], hi[2]} << " around frame pixel (" << fx << "," << fy << ")";
          Note(r, x, y, got, s.str());
          // One channel is enough, so a pixel counts once even if all three are off.
          break;
        }
      }
    }
  }
  // Each pixel can be within its neighbours' range while the whole picture is too light or too
  // dark; the means catch that. For a wanted mean of 100 the tolerance is 3 + 2 = 5 levels, for a
  // black channel 2.
  if (scaling == Scaling::kFiltered && r.bad == 0 && step == 1) {
    const double area = double(p.w) * p.h;
    for (int i = 0; i < 3; ++i) {
      // Filtering moves colour between neighbours, never in or out.
      if (std::abs(got_sum[i] - want_sum[i]) > 0.03 * want_sum[i] + 2.0 * area) {
        std::ostringstream s;
        s << "mean of channel " << i << " is " << got_sum[i] / area << " instead of "
          << want_sum[i] / area;
        if (r.bad++ == 0) r.first = s.str();
      }
    }
  }
  return r;
}

}  // namespace

std::string Mismatch(const Picture& window, const Picture& frame, Rgb border, Scaling scaling) {
  // bad can't exceed the number of pixels, so this limit never stops the count early.
  const Result r = Compare(window, frame, border, scaling, window.width * long(window.height));
  if (r.bad == 0) return "";
  return std::to_string(r.bad) + " pixels differ, first " + r.first;
}

int FindShown(const Picture& window, const std::vector<Picture>& frames, Rgb border,
              Scaling scaling, std::string* why) {
  // Every 8th pixel first: hundreds of candidate frames stay quick also in a
  // sanitizer build. Only frames without a wrong sample are compared whole.
  constexpr int kSampleStep = 8;
  long best_sampled = -1;
  size_t closest = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    // A 640x480 window gives 80 x 60 = 4800 samples. Above 1000 wrong ones the count is partial,
    // which is enough to rank a frame as far off.
    const long sampled = Compare(window, frames[i], border, scaling, 1000, kSampleStep).bad;
    if (sampled == 0 && Compare(window, frames[i], border, scaling, 0).bad == 0) return int(i);
    // A frame with clean samples that failed in full ranks as 0, the closest possible; on a tie
    // the earlier frame stays.
    if (best_sampled < 0 || sampled < best_sampled) {
      best_sampled = sampled;
      closest = i;
    }
  }
  if (why) {
    *why = frames.empty() ? "no frames"
                          : "closest frame " + std::to_string(closest) + ": " +
                                Mismatch(window, frames[closest], border, scaling);
  }
  return -1;
}

}  // namespace window_test
