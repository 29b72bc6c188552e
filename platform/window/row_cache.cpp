// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/row_cache.h"

#include <bit>
#include <cstring>

namespace host {
namespace {

// Four independent lanes of 8 bytes, so that the multiplies overlap.
uint64_t RowHash(const uint8_t* row, int n) {
  constexpr uint64_t kMul = 0xFF51AFD7ED558CCDu;
  uint64_t lane[4] = {0x9E3779B97F4A7C15u ^ uint64_t(n), 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                      0x27D4EB2F165667C5u};
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, row + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * kMul;
      lane[k] ^= lane[k] >> 29;
    }
  }
  uint64_t h = lane[0];
  for (int k = 1; k < 4; ++k) h = (h ^ lane[k]) * kMul;
  // The bytes past the last whole block go in one at a time: a row of 720 has 22 blocks (704
  // bytes) and 16 left over.
  for (; i < n; ++i) h = (h ^ row[i]) * 0x100000001B3u;
  // The shift binds first: the high half is folded into the low bits, which Alike takes its slot
  // from.
  return h ^ h >> 32;
}

}  // namespace

void RowCache::Reset(int rows) {
  // Old hashes may stay in place, since none is read before its flag is set again.
  hash_.resize(size_t(rows));
  hash_known_.assign(size_t(rows), 0);
}

void RowCache::Forget(const std::vector<pc::RowChange>& rows) {
  for (const pc::RowChange& r : rows) hash_known_[size_t(r.y)] = 0;
}

void RowCache::BeginPaint(int rows, size_t picture_rows) {
  alike_.assign(size_t(rows), -1);
  shown_at_.assign(size_t(rows), -1);
  // A power of two, so that a mask wraps the probe, and at least twice the rows, so that a probe
  // ends at an empty slot: 400 rows give 816, rounded up to 1024.
  rows_by_hash_.assign(std::bit_ceil(2 * size_t(rows) + 16), -1);
  blends_.assign(std::bit_ceil(2 * picture_rows + 16), Blend{});
  for (ScaledRow& r : scaled_) r.source = -1;
}

int RowCache::Alike(const pc::Frame& frame, int y) {
  if (alike_[size_t(y)] >= 0) return alike_[size_t(y)];
  const size_t w = size_t(frame.width);
  const uint8_t* row = &frame.pixels[size_t(y) * w];
  // A row's hash stands until its pixels change (a palette step changes none).
  if (!hash_known_[size_t(y)]) {
    hash_[size_t(y)] = RowHash(row, frame.width);
    hash_known_[size_t(y)] = 1;
  }
  const uint64_t h = hash_[size_t(y)];
  const size_t mask = rows_by_hash_.size() - 1;
  for (size_t slot = size_t(h) & mask;; slot = (slot + 1) & mask) {
    const int other = rows_by_hash_[slot];
    if (other < 0) {
      rows_by_hash_[slot] = y;
      return alike_[size_t(y)] = y;
    }
    // Equal hashes only suggest equal rows; the bytes decide, and a mere collision probes on.
    if (hash_[size_t(other)] == h && std::memcmp(&frame.pixels[size_t(other) * w], row, w) == 0) {
      return alike_[size_t(y)] = other;
    }
  }
}

// Gives the slot that holds the key or the free one where it belongs. A free slot counts as taken
// only once the caller sets `at`, and needs its key set too.
RowCache::Blend& RowCache::FindBlend(uint64_t key) {
  const size_t mask = blends_.size() - 1;
  size_t slot = size_t(key * 0x9E3779B97F4A7C15u >> 40) & mask;
  while (blends_[slot].at >= 0 && blends_[slot].key != key) slot = (slot + 1) & mask;
  return blends_[slot];
}

const uint32_t* RowCache::Scaled(RowScaler& scaler, const pc::Frame& frame, int y, int x0, int x1) {
  // A hit makes its slot the one kept at the next miss: a blend holds the
  // pointers of two rows at once. Columns that a hit lacks are scaled too.
  for (int slot = 0; slot < 2; ++slot) {
    ScaledRow& r = scaled_[slot];
    if (r.source != y) continue;
    // With rows 5 and 6 held, a hit on 6 leaves 5 to be replaced by row 7.
    next_slot_ = slot ^ 1;
    // The range stays without gaps: holding [100, 200) and asked for [300, 400), it scales [200,
    // 400).
    if (x0 < r.from) scaler.Scale(frame, y, r.pixels.data(), x0, r.from), r.from = x0;
    if (x1 > r.to) scaler.Scale(frame, y, r.pixels.data(), r.to, x1), r.to = x1;
    return r.pixels.data();
  }
  ScaledRow& r = scaled_[next_slot_];
  next_slot_ ^= 1;
  r.source = y;
  r.from = x0;
  r.to = x1;
  // Full picture width even for a few columns, as column x is stored at index x.
  r.pixels.resize(size_t(scaler.columns().target()));
  scaler.Scale(frame, y, r.pixels.data(), x0, x1);
  return r.pixels.data();
}

}  // namespace host
