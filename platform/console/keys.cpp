// SPDX-License-Identifier: GPL-2.0-or-later
// Keys through the keyboard BIOS, and the Ctrl-Break stop.
#include "platform/console/text_console.h"
#include "platform/pc/interrupts.h"

namespace con {
namespace {

// Int16 01h: ZF clear when a key is waiting.
bool BiosKeyWaiting(pc::Machine& m) {
  pc::Registers r;
  r.ax = 0x0100;
  pc::Int16(m, r);
  return !r.zero;
}

// Int16 00h: waits for a key and takes it (scan code << 8 | character).
uint16_t BiosReadKey(pc::Machine& m) {
  pc::Registers r;
  r.ax = 0x0000;
  pc::Int16(m, r);
  return r.ax;
}

}  // namespace

bool TextConsole::KeyWaiting() {
  return scan_code_owed_ || BiosKeyWaiting(m_);
}

uint8_t TextConsole::ReadKeyCode() {
  CheckBreak();
  if (scan_code_owed_) {
    scan_code_owed_ = false;
    return owed_scan_code_;
  }
  const uint16_t key = BiosReadKey(m_);
  // A Ctrl-Break while waiting leaves its empty key code; it stops the program.
  CheckBreak();
  const uint8_t character = uint8_t(key);
  if (character == 0) {
    owed_scan_code_ = uint8_t(key >> 8);
    scan_code_owed_ = true;
  }
  return character;
}

void TextConsole::CheckBreak() {
  if (!break_pending_) return;
  break_pending_ = false;
  scan_code_owed_ = false;
  while (BiosKeyWaiting(m_)) BiosReadKey(m_);
  Output("^C\r\n");
  pc::Exit(pc::kExitBreak);
}

}  // namespace con
