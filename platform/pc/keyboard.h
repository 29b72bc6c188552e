// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard controller side: keys arriving from the host into the BIOS
// buffer (in the BIOS data area), and Ctrl-Break.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pc/memory.h"

namespace pc {

// A key as the BIOS stores it: scan code in the high byte, character in the low.
using KeyCode = uint16_t;
inline constexpr KeyCode kBreakKey = 0x0000;

class Keyboard {
 public:
  explicit Keyboard(Memory& memory) : memory_(memory) {}

  // Empties the buffer and points head and tail at its start.
  void Reset();
  // Stores a key; a full buffer (15 keys) drops it and returns false.
  bool Press(KeyCode code);
  // Ctrl-Break: runs the break hook (interrupt 1Bh), sets the BIOS break flag
  // and stores 0000h.
  void CtrlBreak();
  // Installs the break hook (the interrupt 1Bh vector) and gives back the
  // one it replaces: whoever installs a hook puts the previous one back when
  // done, as a DOS program restores the vectors it took.
  std::function<void()> SetBreakHook(std::function<void()> hook) {
    std::swap(break_hook_, hook);
    return hook;
  }

  // Buffer access for the keyboard BIOS.
  bool HasKey() const;
  KeyCode Peek() const;  // only when HasKey()
  KeyCode Take();        // only when HasKey()
  int Count() const;

  // Counts every key stored, so a waiting reader can tell that one arrived.
  uint64_t presses() const { return presses_; }

 private:
  Memory& memory_;
  std::function<void()> break_hook_;
  uint64_t presses_ = 0;
};

}  // namespace pc
