#pragma once
// Native rewrites of game routines: the record the game module registers and
// the registry that attach reads. Registration ends before attach; the
// runtime's entries point at the registered copies in place.

#include <cstddef>
#include <cstdint>

namespace vantor {

struct Guest;

struct Lift {
  const char* name;
  uint32_t address; // the routine's first instruction
  uint32_t bytes;   // length of the routine's code, the range hash covers
  uint64_t hash;    // of those bytes in guest byte order
  bool (*run)(Guest& guest);
  uint8_t rewrite; // non-zero: optional, may be switched off and compared
  uint32_t ignore; // differences not reported: bits 0-15 R0-R15, bit 16 T
};

// recomp.cpp
// Appends copies of the records, in order.
void RegisterLifts(const Lift* lifts, size_t count);
// The 64-bit FNV-1a hash of the bytes, as a rewrite's hash field holds it.
uint64_t LiftHash(const uint8_t* bytes, size_t length);

} // namespace vantor
