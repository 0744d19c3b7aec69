#pragma once
// The recompiled-code runtime as the rest of the game program sees it.

#include <cstdint>
#include <string>

#include "machine/sh2.h"

namespace vantor {

// Host pointers to the guest memories that translated code reads and writes
// directly (big-endian bytes): high work RAM, low work RAM, the BIOS ROM
// image. Set when the runtime attaches; null sends every access to the
// processor's memory functions.
extern uint8_t* g_ramHigh;
extern uint8_t* g_ramLow;
extern uint8_t* g_rom;

// A guest subroutine call made by translated code after its BSR or JSR and
// the slot: pc is the callee, pr the return address returnPc. May run the
// callee natively within cycleLimit; true when the caller may go on with its
// block returnBlockIndex at once (-1: the caller has no such block).
bool Call(machine::SH2& cpu, uint64_t cycleLimit, int returnBlockIndex, uint32_t returnPc);

// decode_table.cpp
// Writes the decode table that the build-time translator reads: per opcode
// its instruction kind, its delay-slot handler number and its cycle count.
// False when the file cannot be opened or written.
bool DumpDecodeTable(const std::string& path);

} // namespace vantor
