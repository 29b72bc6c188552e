// SPDX-License-Identifier: GPL-2.0-or-later
// When a host shows a changed frame: at the retrace after the change, as a
// monitor shows it, and at most once a retrace.
#pragma once

#include <algorithm>
#include <optional>

#include "platform/pc/vga.h"

namespace host {

class FramePacer {
 public:
  // True when a frame is `pending` and its retrace has come; otherwise, with a
  // frame pending, brings `wake` forward to that retrace.
  bool Due(const pc::Vga& vga, bool pending, pc::Nanos now, pc::Nanos& wake) {
    if (!pending) return false;
    if (!due_) due_ = vga.NextRetraceEdge(now, true);
    if (now >= *due_) {
      due_.reset();
      return true;
    }
    wake = std::min(wake, *due_);
    return false;
  }

 private:
  std::optional<pc::Nanos> due_;  // the retrace at which the pending frame goes out
};

}  // namespace host
