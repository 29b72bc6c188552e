// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/window_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host {
namespace {

constexpr int kPictureW = 640;
constexpr int kPictureH = 480;
constexpr int kBorder = 8;  // per 640 pixels of picture width
// Room for the title bar and frame when choosing a size.
constexpr int kDecoration = 32;

}  // namespace

PictureRect PictureArea(int w, int h) {
  const int full_w = kPictureW + 2 * kBorder;
  const int full_h = kPictureH + 2 * kBorder;
  PictureRect r;
  if (int64_t(w) * full_h <= int64_t(h) * full_w) {
    r.w = int(int64_t(w) * kPictureW / full_w);
    r.h = r.w * 3 / 4;
  } else {
    r.h = int(int64_t(h) * kPictureH / full_h);
    r.w = r.h * 4 / 3;
  }
  const int whole = std::min(w / full_w, h / full_h);
  if (whole >= 1 && 8 * int64_t(whole) * kPictureW >= 7 * int64_t(r.w)) {
    r.w = whole * kPictureW;
    r.h = whole * kPictureH;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

PictureRect WindowSize(int scale) {
  return {0, 0, (kPictureW + 2 * kBorder) * scale, (kPictureH + 2 * kBorder) * scale};
}

PictureRect DefaultWindowSize(int usable_w, int usable_h, double pixels_per_point) {
  const double f = std::max(pixels_per_point, 1.0);
  const int room_w = std::max(usable_w, 1);
  const int room_h = std::max(usable_h - kDecoration, 1);
  const PictureRect unit = WindowSize(1);
  // The pixel scales: what fits, what is wanted at most (twice 640x480 points)
  // and the whole multiple below both.
  constexpr double kSlack = 1e-9;
  const double fits = std::min(room_w * f / unit.w, room_h * f / unit.h);
  const int whole = int(std::floor(std::min(fits, 2 * f) + kSlack));
  // Below 640x480 points a multiple is still taken when it is as close to
  // what fits as PictureArea wants it.
  if (whole >= 1 && (whole + kSlack >= f || 8 * whole + kSlack >= 7 * fits)) {
    // Rounded up to whole points: the drawable then holds the multiple.
    const int w = int(std::ceil(unit.w * whole / f - kSlack));
    const int h = int(std::ceil(unit.h * whole / f - kSlack));
    return {0, 0, std::min(w, room_w), std::min(h, room_h)};
  }
  // A small display: all of it, at the picture's shape.
  if (int64_t(room_w) * unit.h <= int64_t(room_h) * unit.w) {
    return {0, 0, room_w, int(int64_t(room_w) * unit.h / unit.w)};
  }
  return {0, 0, int(int64_t(room_h) * unit.w / unit.h), room_h};
}

std::optional<int> ScaleThatFits(int scale, int usable_w, int usable_h) {
  for (int s = scale; s >= 1; --s) {
    const PictureRect size = WindowSize(s);
    if (size.w <= usable_w && size.h + kDecoration <= usable_h) return s;
  }
  return std::nullopt;
}

std::optional<PictureRect> MinimumWindowSize(int usable_w, int usable_h) {
  const PictureRect one = WindowSize(1);
  if (one.w > usable_w || one.h + kDecoration > usable_h) return std::nullopt;
  return one;
}

}  // namespace host
