// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc/keyboard.h"

namespace pc {

namespace {
// Keeps the BIOS key ring in emulated memory, with head and tail stored as offsets into the BIOS
// data area. Press writes at the tail, Take reads at the head, and both advance through Next,
// which wraps from 3Ch to 1Eh. Equal offsets mean empty, so one slot stays free to tell a full
// ring apart.
uint16_t Next(uint16_t off) {
  off = uint16_t(off + 2);
  return off >= bda::kKeyBufferEnd ? bda::kKeyBufferStart : off;
}
}  // namespace

void Keyboard::Reset() {
  memory_.SetBda16(bda::kKeyBufferHead, bda::kKeyBufferStart);
  memory_.SetBda16(bda::kKeyBufferTail, bda::kKeyBufferStart);
}

bool Keyboard::Press(KeyCode code) {
  const uint16_t tail = memory_.Bda16(bda::kKeyBufferTail);
  const uint16_t next = Next(tail);
  if (next == memory_.Bda16(bda::kKeyBufferHead))
    return false;  // full: the BIOS beeps and drops it
  memory_.SetBda16(tail, code);
  memory_.SetBda16(bda::kKeyBufferTail, next);
  ++presses_;
  return true;
}

void Keyboard::CtrlBreak() {
  memory_.SetBda8(bda::kBreakFlag, 0x80);
  // If the hook throws, the break flag stays set but 0000h is not stored.
  if (break_hook_) break_hook_();
  Press(kBreakKey);
}

bool Keyboard::HasKey() const {
  return memory_.Bda16(bda::kKeyBufferHead) != memory_.Bda16(bda::kKeyBufferTail);
}

KeyCode Keyboard::Peek() const {
  return memory_.Bda16(memory_.Bda16(bda::kKeyBufferHead));
}

KeyCode Keyboard::Take() {
  const uint16_t head = memory_.Bda16(bda::kKeyBufferHead);
  const KeyCode code = memory_.Bda16(head);
  memory_.SetBda16(bda::kKeyBufferHead, Next(head));
  return code;
}

int Keyboard::Count() const {
  const int head = memory_.Bda16(bda::kKeyBufferHead);
  const int tail = memory_.Bda16(bda::kKeyBufferTail);
  // Adding 32, the ring's size in bytes, covers a wrapped tail: head 3Ah and tail 20h give (-26 +
  // 32) % 32 / 2 = 3 keys.
  return ((tail - head + 32) % 32) / 2;
}

}  // namespace pc
