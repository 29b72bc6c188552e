// SPDX-License-Identifier: GPL-2.0-or-later
// The browser host: shows the machine's frames on the page's canvas and
// delivers the page's keys. Every wait of the program gives control back to
// the browser until the next thing is due: the end of the wait, the retrace
// at which a changed frame is shown, or a key.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/frame_pacer.h"
#include "platform/host/row_colours.h"
#include "platform/pc/machine.h"
#include "platform/pc/output_stage.h"
#include "platform/web/page.h"

namespace web {

class WebHost final : public pc::Host {
 public:
  // With `follow_wall_clock` the DOS date and time follow the browser's
  // local time (no `date` or `time` in the query).
  WebHost(Page& page, bool follow_wall_clock);

  void Idle(pc::Machine& machine, pc::Nanos until, bool wake_on_key) override;
  // After the run: the last frame on the canvas.
  void Finish(pc::Machine& machine);

 private:
  void TakeKeys(pc::Machine& machine);
  void Present(const pc::Machine& machine);

  Page& page_;
  bool follow_wall_clock_;
  pc::OutputStage stage_;
  std::vector<uint32_t> rgba_;  // the picture as the canvas shows it, RGBA bytes
  host::RowColours row_colours_;
  std::vector<pc::RowChange> redraw_;
  host::FramePacer pacer_;
};

}  // namespace web
