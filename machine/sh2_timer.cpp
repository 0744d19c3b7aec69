#include "machine/sh2.h"

// The free-running timer is advanced lazily: register accesses that can see
// it, input capture and the end of every run step catch it up with the
// cycles the processor ran since the last catch-up.

namespace vantor::machine {

namespace {

// Prescaler shift by TCR's clock select: clock / 8, / 32, / 128; the
// external clock counts like / 8.
constexpr unsigned kTimerShift[4] = {3, 5, 7, 3};

constexpr uint8_t kFlagOcfa = 0x08;
constexpr uint8_t kFlagOcfb = 0x04;
constexpr uint8_t kFlagOvf = 0x02;
constexpr uint8_t kFlagIcf = 0x80;

} // namespace

void SH2::SyncTimer() {
  if (timerSync >= cycles)
    return;
  const uint64_t elapsed = cycles - timerSync;
  timerSync = cycles;

  const unsigned shift = kTimerShift[TCR & 3];
  const uint64_t total = timerRemainder + elapsed;
  timerRemainder = total & ((uint64_t{1} << shift) - 1);
  const uint64_t ticks = total >> shift;
  if (ticks == 0)
    return;

  const uint64_t count = FRC + ticks; // not wrapped, so compare matches and overflow show
  uint8_t flags = 0;
  if (FRC < OCRA && OCRA <= count)
    flags |= kFlagOcfa;
  if (FRC < OCRB && OCRB <= count)
    flags |= kFlagOcfb;
  if (count > 0xFFFF)
    flags |= kFlagOvf;
  FRC = static_cast<uint16_t>(count);
  if ((flags & kFlagOcfa) && (FTCSR & 1)) // CCLRA: compare match A clears the counter
    FRC = static_cast<uint16_t>(count - OCRA);

  if (flags & ~FTCSR) {
    FTCSR |= flags;
    if (flags & TIER)
      RecalcInterrupts();
  }
}

void SH2::TriggerInputCapture() {
  SyncTimer();
  FICR = FRC;
  FTCSR |= kFlagIcf;
  RecalcInterrupts();
}

} // namespace vantor::machine
