// SPDX-License-Identifier: GPL-2.0-or-later
// The 1 MiB real-mode address space of the virtual PC.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/vga.h"

namespace pc {

// A real-mode far pointer.
struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  uint32_t Linear() const { return ((uint32_t{segment} << 4) + offset) & 0xFFFFF; }
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// Well-known places in the address space.
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kTextSegmentColour = 0xB800;
inline constexpr uint16_t kTextSegmentMono = 0xB000;
inline constexpr uint16_t kGraphicsSegment = 0xA000;
inline constexpr uint16_t kVideoRomSegment = 0xC000;
// The video ROM's 8x8 table (2048 bytes, codes 00h..FFh) and 8x16 table (4096 bytes).
inline constexpr FarPtr kRomFont8x8{kVideoRomSegment, 0x1000};
inline constexpr FarPtr kRomFont8x16{kVideoRomSegment, 0x2000};
// Program data: a scratch segment where programs place tables handed to the BIOS.
inline constexpr uint16_t kProgramDataSegment = 0x1000;
// Conventional memory handed out by the heap: 2000h:0000 up to A000h:0000.
inline constexpr uint16_t kHeapSegment = 0x2000;

// BIOS data area offsets (segment 0040h).
namespace bda {
inline constexpr uint16_t kKeyBufferHead = 0x1A;   // word: offset of the oldest key
inline constexpr uint16_t kKeyBufferTail = 0x1C;   // word: offset of the next free slot
inline constexpr uint16_t kKeyBufferStart = 0x1E;  // 16 words, 15 usable
inline constexpr uint16_t kKeyBufferEnd = 0x3E;
inline constexpr uint16_t kVideoMode = 0x49;     // byte
inline constexpr uint16_t kColumns = 0x4A;       // word
inline constexpr uint16_t kPageSize = 0x4C;      // word, bytes of one text page
inline constexpr uint16_t kCursorPos = 0x50;     // page 0: column byte, then row byte (0-based)
inline constexpr uint16_t kCursorShape = 0x60;   // word
inline constexpr uint16_t kCrtcPort = 0x63;      // word: 3D4h colour, 3B4h mono
inline constexpr uint16_t kTimerTicks = 0x6C;    // dword, 18.2 Hz since midnight
inline constexpr uint16_t kMidnightFlag = 0x70;  // byte
inline constexpr uint16_t kBreakFlag = 0x71;     // byte, bit 7 set by Ctrl-Break
inline constexpr uint16_t kRows = 0x84;          // byte: rows - 1
inline constexpr uint16_t kCharHeight = 0x85;    // word: scan lines per character
}  // namespace bda

class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  // A0000h..BFFFFh belong to the video adapter, C0000h..C7FFFh is its ROM.
  static constexpr uint32_t kVideoStart = 0xA0000;
  static constexpr uint32_t kVideoEnd = 0xC0000;
  static constexpr uint32_t kRomEnd = 0xC8000;

  Memory() : bytes_(kSize, 0) {}

  // Routes the video window to the adapter, as the bus does. Addresses of
  // the window that the mode leaves unmapped keep ordinary memory behind
  // them, so that nothing written there is lost.
  void AttachVideo(Vga* vga) { video_ = vga; }

  uint8_t Read8(FarPtr p) const {
    const uint32_t a = p.Linear();
    if (a - kVideoStart < kVideoEnd - kVideoStart && video_) return ReadVideo(a);
    return bytes_[a];
  }
  uint16_t Read16(FarPtr p) const {
    return uint16_t(Read8(p) | Read8({p.segment, uint16_t(p.offset + 1)}) << 8);
  }
  uint32_t Read32(FarPtr p) const {
    return Read16(p) | uint32_t{Read16({p.segment, uint16_t(p.offset + 2)})} << 16;
  }
  // Writes into the video ROM (C0000h..C7FFFh) are ignored, as on the real part.
  void Write8(FarPtr p, uint8_t v) {
    const uint32_t a = p.Linear();
    if (a - kVideoStart < kRomEnd - kVideoStart) {
      if (a >= kVideoEnd) return;  // ROM
      if (video_ && WriteVideo(a, v)) return;
    }
    bytes_[a] = v;
  }
  void Write16(FarPtr p, uint16_t v) {
    Write8(p, uint8_t(v));
    Write8({p.segment, uint16_t(p.offset + 1)}, uint8_t(v >> 8));
  }
  void Write32(FarPtr p, uint32_t v) {
    Write16(p, uint16_t(v));
    Write16({p.segment, uint16_t(p.offset + 2)}, uint16_t(v >> 16));
  }

  // REP MOVSW with the direction flag clear: `count` words from src to dst,
  // ascending, offsets wrapping inside their segments.
  void MoveWords(FarPtr dst, FarPtr src, uint16_t count);

  uint8_t Bda8(uint16_t off) const { return Read8({kBiosDataSegment, off}); }
  uint16_t Bda16(uint16_t off) const { return Read16({kBiosDataSegment, off}); }
  void SetBda8(uint16_t off, uint8_t v) { Write8({kBiosDataSegment, off}, v); }
  void SetBda16(uint16_t off, uint16_t v) { Write16({kBiosDataSegment, off}, v); }

  // Direct linear access to RAM and ROM for the BIOS itself (ROM loading).
  // The video window is not in it: that memory is the adapter's.
  std::span<uint8_t> Raw() { return bytes_; }
  std::span<const uint8_t> Raw() const { return bytes_; }

 private:
  uint8_t ReadVideo(uint32_t a) const { return video_->Maps(a) ? video_->CpuRead(a) : bytes_[a]; }
  // False where the adapter does not map the address.
  bool WriteVideo(uint32_t a, uint8_t v) {
    if (!video_->Maps(a)) return false;
    video_->CpuWrite(a, v);
    return true;
  }

  std::vector<uint8_t> bytes_;
  Vga* video_ = nullptr;
};

}  // namespace pc
