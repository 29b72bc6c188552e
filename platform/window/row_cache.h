// SPDX-License-Identifier: GPL-2.0-or-later
// What the painter keeps of the frame's rows: a hash of each row while its
// pixels stay, to find rows alike (a text screen has a few dozen different
// scan lines, and a palette step repaints all of them), and for one paint
// the canvas rows that already show a frame row or a blend of two, and the
// last two frame rows scaled apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc/output_stage.h"
#include "platform/window/row_scaler.h"

namespace host {

class RowCache {
 public:
  // Every row anew: another frame, or everything painted.
  void Reset(int rows);
  // The rows whose pixels changed.
  void Forget(const std::vector<pc::RowChange>& rows);
  // A paint of `rows` frame rows onto at most `picture_rows` picture rows
  // begins: nothing of the last paint stands but the hashes (its scaled rows
  // have its colours).
  void BeginPaint(int rows, size_t picture_rows);

  // The first row looked at in this paint whose pixels equal row y's: rows
  // alike are scaled once and their canvas rows copied.
  int Alike(const pc::Frame& frame, int y);
  // The canvas row that shows frame row y in this paint, or -1.
  int& shown_at(int y) { return shown_at_[size_t(y)]; }
  // Canvas rows painted in this paint as a blend of two frame rows, by
  // (rows, weight); `at` -1 in a slot not taken yet.
  struct Blend {
    uint64_t key = ~uint64_t(0);
    int at = -1;
  };
  Blend& FindBlend(uint64_t key);
  // Frame row y scaled apart, with at least picture columns [x0, x1).
  const uint32_t* Scaled(RowScaler& scaler, const pc::Frame& frame, int y, int x0, int x1);
  bool IsScaled(int y) const { return scaled_[0].source == y || scaled_[1].source == y; }

 private:
  struct ScaledRow {
    int source = -1;
    int from = 0, to = 0;  // the picture columns scaled
    std::vector<uint32_t> pixels;
  };

  std::vector<uint64_t> hash_;  // per frame row, while hash_known_
  std::vector<uint8_t> hash_known_;
  // For this paint, per frame row: its Alike (-1: not looked at yet) and the
  // canvas row showing it alone (-1: none yet).
  std::vector<int> alike_;
  std::vector<int> shown_at_;
  std::vector<int> rows_by_hash_;  // open addressing: frame rows, -1 empty
  std::vector<Blend> blends_;      // open addressing
  ScaledRow scaled_[2];
  int next_slot_ = 0;
};

}  // namespace host
