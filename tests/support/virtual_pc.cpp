// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/virtual_pc.h"

namespace testing_support {

// Wires a virtual machine to a headless host and lets a test read the outcome from emulated
// memory. The host is attached and given its limit before Run can start a program; Run then lets
// the host finish before handing back the exit code. Text size and cursor come from the BIOS data
// area, cells and mode 13h pixels from video memory.
VirtualPc::VirtualPc(const pc::MachineConfig& config) : machine(clock, config) {
  machine.SetHost(&host);
  host.SetTimeLimit(Ms(600'000));
}

int VirtualPc::Run(void (*entry)(pc::Machine&)) {
  const int code = pc::RunProgram(machine, entry);
  host.Finish(machine);
  return code;
}

int VirtualPc::Columns() const {
  return machine.memory.Bda16(pc::bda::kColumns);
}
int VirtualPc::Rows() const {
  return machine.memory.Bda8(pc::bda::kRows) + 1;
}
int VirtualPc::CursorRow() const {
  return machine.memory.Bda8(pc::bda::kCursorPos + 1) + 1;
}
int VirtualPc::CursorCol() const {
  return machine.memory.Bda8(pc::bda::kCursorPos) + 1;
}

uint8_t VirtualPc::Char(int row, int col) const {
  const auto& d = machine.vga.display();
  // Cells are two bytes, character then attribute: with 80 columns, row 2 column 3 is at (80 + 2)
  // * 2 = 164.
  return machine.memory.Read8({d.text_segment, uint16_t(((row - 1) * d.columns + col - 1) * 2)});
}

uint8_t VirtualPc::Attr(int row, int col) const {
  const auto& d = machine.vga.display();
  return machine.memory.Read8(
      {d.text_segment, uint16_t(((row - 1) * d.columns + col - 1) * 2 + 1)});
}

std::string VirtualPc::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= machine.vga.display().columns; ++c) s.push_back(char(Char(row, c)));
  return s;
}

uint8_t VirtualPc::Pixel13(int x, int y) const {
  return machine.memory.Read8({pc::kGraphicsSegment, uint16_t(y * 320 + x)});
}

}  // namespace testing_support
