#pragma once
// The inline pieces that translated blocks are built from: guest loads and
// stores with their fast paths into work RAM and the ROM, and the
// interrupt-pending value against the mask. Everything here is forced
// inline, so an access to work RAM never leaves the translated code; only
// the slow path calls the processor's memory functions.

#include <cstdint>

#include "machine/big_endian.h"
#include "machine/code_tracking.h"
#include "machine/sh2.h"
#include "runtime/recomp.h"

#define VANTOR_TRANSLATED_INLINE inline __attribute__((always_inline))

namespace vantor::translated {

// 1 when the pending request beats the interrupt mask.
VANTOR_TRANSLATED_INLINE uint8_t Pending(const machine::SH2& cpu) {
  return cpu.pendingLevel > (cpu.sr >> 4 & 15u) ? 1 : 0;
}

// Host address of a work-RAM unit, or null when the address lies elsewhere
// or the region has no host memory. Word and long units are aligned down.
template <uint32_t Size>
VANTOR_TRANSLATED_INLINE uint8_t* RamHost(uint32_t address) {
  constexpr uint32_t kMask = 0xFFFFFu & ~(Size - 1);
  if ((address & 0xC6000000u) == 0x06000000u)
    return g_ramHigh ? g_ramHigh + (address & kMask) : nullptr;
  if ((address & 0xC7F00000u) == 0x00200000u)
    return g_ramLow ? g_ramLow + (address & kMask) : nullptr;
  return nullptr;
}

// Loads also read the ROM image directly.
template <uint32_t Size>
VANTOR_TRANSLATED_INLINE const uint8_t* LoadHost(uint32_t address) {
  constexpr uint32_t kRomMask = 0x7FFFFu & ~(Size - 1);
  if ((address & 0xC7F00000u) == 0)
    return g_rom ? g_rom + (address & kRomMask) : nullptr;
  return RamHost<Size>(address);
}

// The state a memory function sees: the count through the previous
// instruction, and the accessing instruction's acceptance flag.
VANTOR_TRANSLATED_INLINE void BeforeSlowPath(machine::SH2& cpu, uint64_t cycles) {
  cpu.cycles = cycles;
  cpu.interruptAcceptable = 1;
}

// Loads give the value sign-extended to 32 bits.
template <uint32_t Size>
VANTOR_TRANSLATED_INLINE uint32_t Load(machine::SH2& cpu, uint32_t address, uint64_t cycles) {
  uint32_t value = 0;
  if (const uint8_t* host = LoadHost<Size>(address)) {
    value = machine::LoadBig<Size>(host);
  } else {
    BeforeSlowPath(cpu, cycles);
    value = machine::ReadSized<Size>(cpu, address);
  }
  constexpr uint32_t kUnused = 32 - 8 * Size;
  return static_cast<uint32_t>(static_cast<int32_t>(value << kUnused) >> kUnused);
}

// Stores count as activity on both paths; a fast-path store into a line
// that holds translated code raises the code epoch itself, the memory
// functions do so for the slow path. The ROM is written only through them.
template <uint32_t Size>
VANTOR_TRANSLATED_INLINE void Store(machine::SH2& cpu, uint32_t address, uint32_t value, uint64_t cycles) {
  ++machine::g_activity;
  if (uint8_t* host = RamHost<Size>(address)) {
    machine::StoreBig<Size>(host, value);
    machine::CheckCodeWrite(host);
    return;
  }
  BeforeSlowPath(cpu, cycles);
  machine::WriteSized<Size>(cpu, address, value);
}

// MAC.W after its two reads: the product added to MACH:MACL, or with S set
// to MACL alone, saturated to 32 bits with MACH bit 0 marking the overflow.
VANTOR_TRANSLATED_INLINE void MacWord(machine::SH2& cpu, int64_t product) {
  if (!(cpu.sr & 2u)) {
    const uint64_t sum = (uint64_t{cpu.mach} << 32 | cpu.macl) + static_cast<uint64_t>(product);
    cpu.mach = static_cast<uint32_t>(sum >> 32);
    cpu.macl = static_cast<uint32_t>(sum);
    return;
  }
  const int64_t sum = int64_t{static_cast<int32_t>(cpu.macl)} + product;
  if (sum > 0x7FFFFFFF) {
    cpu.macl = 0x7FFFFFFFu;
    cpu.mach |= 1u;
  } else if (sum < -0x80000000LL) {
    cpu.macl = 0x80000000u;
    cpu.mach |= 1u;
  } else {
    cpu.macl = static_cast<uint32_t>(sum);
  }
}

// MAC.L after its two reads: the product added to MACH:MACL, with S set
// saturated to 48 bits; the exact sum may need more than 64.
VANTOR_TRANSLATED_INLINE void MacLong(machine::SH2& cpu, int64_t product) {
  const uint64_t mac = uint64_t{cpu.mach} << 32 | cpu.macl;
  uint64_t result = mac + static_cast<uint64_t>(product);
  if (cpu.sr & 2u) {
    constexpr __int128 kMax = 0x00007FFFFFFFFFFFLL;
    constexpr __int128 kMin = -0x0000800000000000LL;
    __int128 sum = static_cast<__int128>(static_cast<int64_t>(mac)) + product;
    sum = sum > kMax ? kMax : sum < kMin ? kMin : sum;
    result = static_cast<uint64_t>(static_cast<int64_t>(sum));
  }
  cpu.mach = static_cast<uint32_t>(result >> 32);
  cpu.macl = static_cast<uint32_t>(result);
}

} // namespace vantor::translated
