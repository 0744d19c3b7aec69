#pragma once
// Which instruction kinds have a translation, and the per-kind facts the
// block frame needs at its exits.

#include <cstdint>

#include "machine/sh2_decode.h"

namespace translator {

using vantor::machine::Op;

// translatable.cpp
// SLEEP, TRAPA, RTE, BSRF, the GBR and VBR forms, the LDC.L/STC.L forms,
// CLRT, SETT, CLRMAC, MAC, TAS, ADDV, SUBV, NEGC, SHAL, SWAP.W, DMULU.L and
// undefined opcodes have none: a block holding one is left to the
// interpreter.
bool Translatable(Op kind);
// The register an instruction loads, as the exit after it records it: 0-15
// for Rn, 16 for PR, 0xFF for none.
uint8_t LoadedRegister(Op kind, uint16_t opcode);

} // namespace translator
