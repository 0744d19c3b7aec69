/*
 * Carries out the SH-2 divider's 32 / 32 and 64 / 32 signed divisions on the register fields of
 * SH2. Divide32 and Divide64 pick out the cases the host division cannot do or the result cannot
 * hold. Ordinary results go through StoreResult, which also fills the mirror registers; overflows
 * set the DVCR flag and call RecalcInterrupts.
 */
#include "machine/sh2.h"

// The hardware divider finishes at once when its dividend is written. Its
// overflow results are what the chip leaves behind, which software may read.

namespace vantor::machine {

namespace {

constexpr uint32_t kOverflowFlag = 1;    // DVCR OVF
constexpr uint32_t kOverflowEnable = 2;  // DVCR OVFIE

uint32_t SignBit(uint64_t x) { return static_cast<uint32_t>(x >> 63); }

void StoreResult(SH2& cpu, uint32_t quotient, uint32_t remainder) {
  cpu.DVDNT = cpu.DVDNTL = cpu.DVDNTUL = quotient;
  cpu.DVDNTH = cpu.DVDNTUH = remainder;
}

// An overflowing 64 / 32 division stops after the first steps of the chip's
// non-restoring algorithm; the partial result is what it leaves.
void Overflow64(SH2& cpu, uint64_t dividend, uint32_t divisor) {
  const uint64_t shifted = static_cast<uint64_t>(divisor) << 32; // d x 2^32
  const uint32_t divisorSign = divisor >> 31;
  // Matching signs subtract, differing signs add. With dividend 0x100000000 and divisor 1, x goes
  // 0, 0xFFFFFFFF00000001, 0xFFFFFFFF00000002, then 0xFFFFFFFE00000004.
  uint64_t x = SignBit(dividend) == divisorSign ? dividend - shifted : dividend + shifted;
  for (int step = 0; step < 3; ++step) {
    const uint32_t bit = SignBit(x);
    x = x << 1 | (bit == divisorSign ? 1 : 0);
    // The last pass only shifts in its quotient bit.
    if (step < 2)
      x = bit == divisorSign ? x - shifted : x + shifted;
  }
  // Saved before the overwrite below, because the saturated result needs the dividend's sign.
  const uint32_t oldHigh = cpu.DVDNTH;
  cpu.DVDNTH = cpu.DVDNTUH = static_cast<uint32_t>(static_cast<int64_t>(x) >> 32);
  uint32_t result;
  if (cpu.DVCR & kOverflowEnable)
    result = static_cast<uint32_t>(x);
  else
    result = (oldHigh >> 31) != divisorSign ? 0x80000000u : 0x7FFFFFFFu;
  cpu.DVDNT = cpu.DVDNTL = cpu.DVDNTUL = result;
  cpu.DVCR |= kOverflowFlag;
  cpu.RecalcInterrupts();
}

} // namespace

void SH2::Divide32() {
  const int32_t n = static_cast<int32_t>(DVDNT);
  const int32_t d = static_cast<int32_t>(DVSR);
  if (d == 0) {
    DVDNTH = static_cast<uint32_t>(n >> 29);
    uint32_t result;
    // With the interrupt enabled the partial result stays: n = 5 gives 0x29. Otherwise the
    // quotient saturates by the sign of n.
    if (DVCR & kOverflowEnable)
      result = static_cast<uint32_t>(n) << 3 | (n >= 0 ? 1 : 0);
    else
      result = n < 0 ? 0x80000000u : 0x7FFFFFFFu;
    DVDNT = DVDNTL = result;
    DVCR |= kOverflowFlag;
    RecalcInterrupts();
    DVDNTUH = DVDNTH;
    DVDNTUL = result;
    return;
  }
  // This quotient does not fit int32_t, so the C++ division would be undefined; it wraps without
  // setting the overflow flag.
  if (n == INT32_MIN && d == -1) {
    StoreResult(*this, 0x80000000u, 0);
    return;
  }
  const int32_t q = n / d;
  StoreResult(*this, static_cast<uint32_t>(q), static_cast<uint32_t>(n - q * d));
}

void SH2::Divide64() {
  const uint64_t dividend = static_cast<uint64_t>(DVDNTH) << 32 | DVDNTL;
  const int64_t n = static_cast<int64_t>(dividend);
  const int64_t d = static_cast<int32_t>(DVSR);
  if (d == 0 || (n == INT64_MIN && d == -1)) {
    Overflow64(*this, dividend, DVSR);
    return;
  }
  if (n == -0x80000000ll && (d == 1 || d == -1)) {
    StoreResult(*this, 0x80000000u, 0);
    return;
  }
  const int64_t q = n / d;
  const int64_t rem = n - q * d;
  // For a negative dividend, a quotient of magnitude 2^31 is accepted only when exact:
  // -0x100000000 / 2 is stored, -0x100000001 / 2 overflows.
  if ((q == -0x80000000ll && d > 0) || (q == 0x80000000ll && d < 0)) {
    if (rem == 0)
      StoreResult(*this, 0x80000000u, 0);
    else
      Overflow64(*this, dividend, DVSR);
    return;
  }
  if (q < -0x7FFFFFFFll || q > 0x7FFFFFFFll) {
    Overflow64(*this, dividend, DVSR);
    return;
  }
  // The remainder takes the dividend's sign: -7 / 2 stores -3 and -1.
  StoreResult(*this, static_cast<uint32_t>(q), static_cast<uint32_t>(rem));
}

} // namespace vantor::machine
