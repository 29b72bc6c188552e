// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/terminal/program_frames.h"

#include <algorithm>

#include "tests/support/virtual_pc.h"

namespace terminal_test {

int RunFrames(void (*entry)(pc::Machine&), const pc::MachineConfig& config,
              const std::vector<std::pair<pc::Nanos, pc::KeyCode>>& keys,
              const std::function<void(const Shown&)>& each) {
  testing_support::VirtualPc v(config);
  for (const auto& [at, code] : keys) v.host.AddKey(at, code);
  // One stage serves the whole run, since each scan reports changes against the one before.
  pc::OutputStage stage;
  v.host.SetProbe([&](pc::Machine& m, pc::Nanos) {
    pc::FrameChanges changes;
    const pc::Frame& frame = stage.Scan(m, &changes);
    // The references in Shown last only for this call; `changes` is gone when the probe returns,
    // so `each` must copy what it wants to keep.
    if (changes.Any()) each({m, frame, changes, m.clock.Now()});
  });
  const int code = v.Run(entry);
  // The screen the program leaves.
  pc::FrameChanges changes;
  // Drawing done after the program's last wait never reaches the probe, so one more scan picks it
  // up.
  const pc::Frame& frame = stage.Scan(v.machine, &changes);
  if (changes.Any()) each({v.machine, frame, changes, v.machine.clock.Now()});
  return code;
}

pc::MachineConfig TikaConfig() {
  pc::MachineConfig c;
  c.command_tail = "1996";
  c.date = {1996, 3, 5, 2};
  c.time = {9, 4, 0, 0};
  return c;
}

term::Damage Narrowed(const term::Damage& damage, const pc::Frame& before, const pc::Frame& now) {
  // Pixels can only be compared in place when both frames have the same size.
  if (damage.all || before.width != now.width || before.height != now.height) return damage;
  term::Damage out;
  for (const term::FrameRect& r : damage.rects) {
    bool open = false;  // the last rectangle goes on in the row above
    for (int y = r.y; y < r.y + r.h; ++y) {
      // The span starts inside out, so a row without a difference leaves x0 >= x1 and closes the
      // band.
      int x0 = r.x + r.w, x1 = r.x;
      for (int x = r.x; x < r.x + r.w; ++x) {
        if (before.Index(x, y) == now.Index(x, y)) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
      }
      if (x0 >= x1) {
        open = false;
        continue;
      }
      if (open) {
        term::FrameRect& last = out.rects.back();
        // The right edge is taken before last.x moves. A band over columns 4 to 6 joined by a row
        // over 2 to 4 becomes x = 2, w = 5.
        const int right = std::max(last.x + last.w, x1);
        last.x = std::min(last.x, x0);
        last.w = right - last.x;
        ++last.h;
      } else {
        out.rects.push_back({x0, y, x1 - x0, 1});
        open = true;
      }
    }
  }
  return out;
}

}  // namespace terminal_test
