#include "frontend/window.h"

namespace port {

namespace {

// 263 lines of 1,710 dots at the master clock, in nanoseconds per frame at
// 1 % speed: 59.8261 frames per second at 100 %.
constexpr double kFrameNsAtOnePercent = 1671511263.4786491;
// A loop further behind than this starts over instead of catching up.
constexpr uint64_t kMaxLagNs = 100000000;

} // namespace

uint64_t FramePeriod(int speedPercent) {
  return static_cast<uint64_t>(kFrameNsAtOnePercent / speedPercent);
}

PaceStep PaceFrame(uint64_t nextFrameTime, uint64_t period, uint64_t now) {
  const uint64_t next = nextFrameTime + period;
  if (next > now)
    return {next, next - now};
  // A short delay is caught up by the following passes running without a
  // wait; a long one (a debugger stop, a slow frame) would run a burst.
  if (now - next <= kMaxLagNs)
    return {next, 0};
  return {now, 0};
}

} // namespace port
