#pragma once
// The fast paths of the processor's memory functions, inline for the
// interpreter's instructions: work RAM read and written in place. Every other
// address, and every write a debugging switch watches, goes to SH2::Read8 ...
// SH2::Write32 (sh2_memory.cpp); both ways have the same effects.

#include <cstdint>

#include "machine/big_endian.h"
#include "machine/code_tracking.h"
#include "machine/machine.h"
#include "machine/sh2.h"

namespace vantor::machine {

// High work RAM and its mirrors, cached or not; low work RAM and its mirrors.
inline bool InHighRam(uint32_t a) { return (a & 0xC6000000) == 0x06000000; }
inline bool InLowRam(uint32_t a) { return (a & 0xC7F00000) == 0x00200000; }

// What the debugging switches of the writes watch (sh2_memory.cpp):
// VANTOR_WRITERS counts writes whose masked address lies in
// [g_writersFrom, g_writersFrom + g_writersSpan); VANTOR_WATCH_WRITE names
// g_watchWrite. SetUpWriteAids sets them from the machine's switches.
extern uint32_t g_writersFrom;
extern uint32_t g_writersSpan;
extern uint32_t g_watchWrite;

// A read of Size bytes at the address aligned down, zero-extended: SH2::Read8,
// Read16 or Read32.
template <int Size>
inline uint32_t ReadFast(SH2& cpu, uint32_t address) {
  const uint32_t a = address & ~static_cast<uint32_t>(Size - 1);
  if (InHighRam(a))
    return LoadBig<Size>(cpu.machine->ramHigh + (a & 0xFFFFF));
  if (InLowRam(a)) {
    ++g_activity; // a slow-path read, but no hardware access
    return LoadBig<Size>(cpu.machine->ramLow + (a & 0xFFFFF));
  }
  return ReadSized<Size>(cpu, a);
}

// A write of Size bytes at the address aligned down: SH2::Write8, Write16 or
// Write32. Low work RAM takes it through the bus, whose code-write test looks
// at each 16-bit half of a 32-bit unit.
template <int Size>
inline void WriteFast(SH2& cpu, uint32_t address, uint32_t value) {
  const uint32_t a = address & ~static_cast<uint32_t>(Size - 1);
  const bool high = InHighRam(a);
  const bool watched = (a & 0x07FFFFFF) - g_writersFrom < g_writersSpan ||
                       (Size == 4 && ((a ^ g_watchWrite) & 0x07FFFFFF) == 0);
  if (!watched && (high || InLowRam(a))) {
    ++g_activity;
    uint8_t* p = (high ? cpu.machine->ramHigh : cpu.machine->ramLow) + (a & 0xFFFFF);
    StoreBig<Size>(p, value);
    CheckCodeWrite(p);
    if (Size == 4 && !high)
      CheckCodeWrite(p + 2);
    return;
  }
  WriteSized<Size>(cpu, a, value);
}

} // namespace vantor::machine
