#pragma once
// C++ statements for one guest instruction that neither branches nor ends
// a block, working on the processor record `cpu`.

#include <cstdint>
#include <string>

#include "machine/sh2_decode.h"

namespace translator {

using vantor::machine::Op;

// Where an instruction stands, as expressions of the emitted code.
struct InstructionSite {
  std::string pcBase;     // what PC-relative operands start from
  std::string slowCycles; // the cycle count a memory function must see
};

// data_semantics.cpp
// The statements of a data instruction (no memory access, no branch);
// false for any other kind.
bool DataStatement(Op kind, uint16_t opcode, const InstructionSite& site, std::string& code);

// memory_access.cpp
// The statements of a load or store with its register updates, without
// the interrupt test that follows it.
bool MemoryStatement(Op kind, uint16_t opcode, const InstructionSite& site, std::string& code);

// "0x%X" of a value with the unsigned suffix.
std::string Hex(uint32_t value);

} // namespace translator
