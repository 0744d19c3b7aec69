/*
 * Looks up what a kind loads in kOps and, for Rn, takes the number from opcode bits 8-11: 0x6312
 * gives 3.
 */
#include "tools/recomp/translatable.h"

namespace translator {

namespace machine = vantor::machine;

uint8_t LoadedRegister(Op kind, uint16_t opcode) {
  switch (machine::kOps[kind].loads) {
  case machine::OpLoads::kRn:
    return static_cast<uint8_t>(opcode >> 8 & 15);
  case machine::OpLoads::kR0:
    return 0;
  case machine::OpLoads::kPr:
    return 16;
  case machine::OpLoads::kNone:
    break;
  }
  return 0xFF;
}

} // namespace translator
