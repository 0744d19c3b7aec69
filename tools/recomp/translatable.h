#pragma once
// Which instruction kinds have a translation, and the per-kind facts the
// block frame needs at its exits.

#include <cstdint>

#include "machine/sh2_decode.h"

namespace translator {

using vantor::machine::Op;

// Every kind the block rules let into a block has a translation; SLEEP,
// TRAPA and undefined opcodes, which end a block before them, have none.
inline bool Translatable(Op kind) { return !vantor::machine::StopsBlock(kind); }

// translatable.cpp
// The register an instruction loads, as the exit after it records it: 0-15
// for Rn, 16 for PR, 0xFF for none.
uint8_t LoadedRegister(Op kind, uint16_t opcode);

} // namespace translator
