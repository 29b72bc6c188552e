// SPDX-License-Identifier: GPL-2.0-or-later
// Whole programs on the virtual clock, their frames followed as the hosts
// follow them: at each wait where the output stage has something new, the
// window's painter, a texture and a canvas take only what the changes name.
// Each must then hold what a fresh look at that moment gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/host/row_colours.h"
#include "platform/pc/output_stage.h"
#include "platform/window/painter.h"
#include "platform/window/window_layout.h"
#include "tests/support/virtual_pc.h"
#include "tika/flow.h"
#include "umzug/umzug.h"

namespace {

using testing_support::Ms;
using testing_support::VirtualPc;

struct Follower {
  int canvas_w, canvas_h;
  pc::OutputStage stage;
  host::MonitorPainter painter;
  std::vector<uint32_t> canvas;
  // A texture (or a canvas) at the frame's size, updated by RowsToRedraw.
  host::RowColours colours;
  std::vector<pc::RowChange> redraw;
  std::vector<uint32_t> texture;
  int looks = 0, palette_steps = 0;
  std::string failure;

  Follower(int w, int h) : canvas_w(w), canvas_h(h), canvas(size_t(w) * size_t(h)) {}

  void Look(const pc::Machine& m) {
    if (!failure.empty() || !stage.Pending(m)) return;
    pc::FrameChanges changes;
    const pc::Frame& f = stage.Scan(m, &changes);
    ++looks;
    if (!changes.colours.empty() && changes.rows.empty()) ++palette_steps;
    const std::string when = std::to_string(m.clock.Now() / pc::kNanosPerMilli) + " ms";
    pc::OutputStage fresh_stage;
    const pc::Frame& fresh = fresh_stage.Scan(m);
    if (f.pixels != fresh.pixels || f.dac != fresh.dac || f.border != fresh.border) {
      failure = "frame differs at " + when;
      return;
    }

    const host::PictureRect picture = host::PictureArea(canvas_w, canvas_h);
    const host::Canvas c{canvas.data(), canvas_w, canvas_h, canvas_w};
    painter.Paint(f, changes, c, picture, {}, false);
    std::vector<uint32_t> want(canvas.size());
    host::MonitorPainter other;
    other.Paint(fresh, {}, host::Canvas{want.data(), canvas_w, canvas_h, canvas_w}, picture, {},
                false);
    if (canvas != want) {
      failure = "painted canvas differs at " + when;
      return;
    }

    host::PackedDac dac;
    host::PackDac(f, {}, dac);
    const size_t w = size_t(f.width);
    if (changes.geometry) {
      texture.resize(w * size_t(f.height));
      host::PackRows(f, dac, 0, f.height, 0, f.width, texture.data(), w);
      colours.known.clear();
    } else {
      host::RowsToRedraw(f, changes, colours, redraw);
      for (const pc::RowChange& r : redraw) {
        host::PackRows(f, dac, r.y, r.y + 1, r.x0, r.x1, &texture[size_t(r.y) * w + size_t(r.x0)],
                       w);
      }
    }
    std::vector<uint32_t> whole(w * size_t(f.height));
    host::PackRows(fresh, dac, 0, f.height, 0, f.width, whole.data(), w);
    if (texture != whole) failure = "texture differs at " + when;
  }
};

struct ProgramRun {
  const char* what;
  void (*entry)(pc::Machine&);
  const char* command_tail;
  std::vector<std::pair<uint64_t, pc::KeyCode>> keys;  // ms, key
  uint64_t until_ms;
};

TEST(FrameChanges, HostsFollowingTheChangesShowWhatAFreshLookShows) {
  // tika: the greeting, the calendar with its clock and walking figure, a
  // key, the fade and the info box; umzug: the marquee, a key, the notice.
  const ProgramRun runs[] = {
      {"tika", tika::TikaMain, " 1996", {{7000, 0x1E61}}, 12000},
      {"umzug", umzug::UmzugMain, "", {{4000, 0x1E61}}, 7000},
  };
  // A whole factor with a filter between (tika's text and mode 12h), and
  // none (mode 13h at 2.4 rows a row).
  const std::pair<int, int> sizes[] = {{1312, 992}, {960, 600}};
  for (const ProgramRun& run : runs) {
    for (const auto& [w, h] : sizes) {
      pc::MachineConfig config;
      config.command_tail = run.command_tail;
      VirtualPc v(config);
      v.host.SetTimeLimit(Ms(run.until_ms));
      for (const auto& [ms, key] : run.keys) v.host.AddKey(Ms(ms), key);
      Follower follower(w, h);
      v.host.SetProbe([&follower](pc::Machine& m, pc::Nanos) { follower.Look(m); });
      v.Run(run.entry);
      follower.Look(v.machine);
      SCOPED_TRACE(std::string(run.what) + " at " + std::to_string(w) + "x" + std::to_string(h));
      EXPECT_EQ(follower.failure, "");
      EXPECT_GT(follower.looks, 100);
      if (std::string(run.what) == "tika") {
        EXPECT_GT(follower.palette_steps, 20);
      }
    }
  }
}

}  // namespace
