// SPDX-License-Identifier: GPL-2.0-or-later
// The browser host's device: shows the machine's frames on the page's canvas
// and reads the page's keys. Every wait of the program gives control back to
// the browser until the next thing is due: the end of the wait, the retrace
// at which a changed frame is shown, or a key.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host_core.h"
#include "platform/host/row_colours.h"
#include "platform/pc/machine.h"
#include "platform/pc/output_stage.h"
#include "platform/web/page.h"

namespace web {

class WebHost final : public host::HostDevice {
 public:
  explicit WebHost(Page& page);

  void PollKeys(pc::Machine& machine, std::vector<host::HostKey>& keys) override;
  bool FramePending(const pc::Machine& machine) const override;
  void Show(const pc::Machine& machine) override;
  void Wait(pc::Machine& machine, pc::Nanos wake) override;

 private:
  void Present(const pc::Machine& machine);

  Page& page_;
  pc::OutputStage stage_;
  std::vector<uint32_t> rgba_;  // the picture as the canvas shows it, RGBA bytes
  host::RowColours row_colours_;
  std::vector<pc::RowChange> redraw_;
};

}  // namespace web
