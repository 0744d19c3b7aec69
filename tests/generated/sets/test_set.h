#pragma once
// Shared pieces of the hand-written block sets: every block here is
// "mov #imm,r0", a number of nops, "rts; nop", translated as the translator
// would.

#include <cstdint>

#include "generated/blocks.h"

namespace vantor::test_set {

// mov #imm,r0 (1 cycle), each nop (1), rts (2), nop in the slot (1).
inline void MovRtsNop(machine::SH2& cpu, int8_t imm, int nops = 0) {
  cpu.r[0] = static_cast<uint32_t>(static_cast<int32_t>(imm));
  const uint32_t target = cpu.pr;
  cpu.cycles += 4 + static_cast<uint64_t>(nops);
  cpu.interruptAcceptable = 1;
  cpu.pc = target;
  cpu.delayTarget = target;
  cpu.delaySlot = 0;
  cpu.interruptPending = cpu.pendingLevel > ((cpu.sr >> 4) & 15) ? 1 : 0;
  cpu.loadedRegister = 0xFF;
}

} // namespace vantor::test_set
