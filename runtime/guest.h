#pragma once
// The processor as a native rewrite of a game routine sees it: registers,
// memory with every effect of a processor access, strings, bulk copies into
// RAM, the routine's return and nested calls of other guest routines. The
// runtime makes one for each call of a rewrite's function.

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/sh2.h"

namespace vantor {

// Return address of a guest routine run by Guest::Call: outside any code the
// game has, so reaching it means the routine returned.
constexpr uint32_t kGuestCallReturn = 0x0FFFFFF0;

struct Guest {
  machine::SH2& cpu;

  // Registers.
  uint32_t& R(unsigned n) { return cpu.r[n]; } // n 0 to 15
  uint32_t GBR() const { return cpu.gbr; }
  uint32_t PR() const { return cpu.pr; }

  // guest.cpp: memory, through the processor's memory functions
  uint8_t Read8(uint32_t address);
  uint16_t Read16(uint32_t address);
  uint32_t Read32(uint32_t address);
  void Write8(uint32_t address, uint8_t value);
  void Write16(uint32_t address, uint16_t value);
  void Write32(uint32_t address, uint32_t value);
  // Bytes from address up to the first zero byte, at most maxLength of them.
  std::string String(uint32_t address, size_t maxLength);
  // Copies bytes to consecutive guest addresses: straight into work RAM when
  // the whole range lies in one, else through the memory functions.
  void CopyIn(uint32_t address, const uint8_t* bytes, size_t length);

  // guest.cpp: control flow
  // The routine's return: pc = pr, and the cycles it cost.
  void Return(uint64_t cycles);
  // Runs the guest routine at address until it returns; false when it did
  // not come back (reported on standard error).
  bool Call(uint32_t address);
};

} // namespace vantor
