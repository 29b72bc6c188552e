// SPDX-License-Identifier: GPL-2.0-or-later
// The frames a host would show of a whole program run on the virtual PC:
// at each wait of the program, the output stage's frame and what changed
// since the last one.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/output_stage.h"
#include "platform/terminal/damage.h"

namespace terminal_test {

struct Shown {
  const pc::Machine& machine;
  const pc::Frame& frame;
  const pc::FrameChanges& changes;
  pc::Nanos at;
};

// Runs `entry` with the keys given (time, BIOS word) and calls `each` with
// every frame that changed; returns the exit code.
int RunFrames(void (*entry)(pc::Machine&), const pc::MachineConfig& config,
              const std::vector<std::pair<pc::Nanos, pc::KeyCode>>& keys,
              const std::function<void(const Shown&)>& each);

// tika 1996 on a fixed day and time.
pc::MachineConfig TikaConfig();

// The damage narrowed to the pixels that differ between `before` and `now`:
// rows that did not change left out, each band of changed rows a rectangle
// of the columns that changed in them. It stands for the output stage's
// report of the columns that changed in each row.
term::Damage Narrowed(const term::Damage& damage, const pc::Frame& before, const pc::Frame& now);

}  // namespace terminal_test
