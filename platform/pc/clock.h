// SPDX-License-Identifier: GPL-2.0-or-later
// Emulated time. Everything time-dependent in the machine (retrace phase, waits,
// DOS time, scripted keys) derives from one clock, counted in nanoseconds since the
// machine was switched on.
#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

using Nanos = uint64_t;
inline constexpr Nanos kNanosPerMilli = 1'000'000;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanos Now() const = 0;
  // Returns once Now() >= t. Never spins.
  virtual void SleepUntil(Nanos t) = 0;
};

// Advances only when the program waits: a headless run is exact and repeatable.
class VirtualClock final : public Clock {
 public:
  Nanos Now() const override { return now_; }
  void SleepUntil(Nanos t) override {
    if (t > now_) now_ = t;
  }

 private:
  Nanos now_ = 0;
};

// Follows the host's monotonic clock and sleeps the thread.
class RealClock final : public Clock {
 public:
  RealClock();
  Nanos Now() const override;
  void SleepUntil(Nanos t) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace pc
