#include "tools/recomp/translatable.h"

#include <array>

namespace translator {

namespace {

namespace machine = vantor::machine;

constexpr std::array<bool, machine::kOpKindCount> BuildTranslatable() {
  std::array<bool, machine::kOpKindCount> t{};
  t.fill(true);
  constexpr Op kNone[] = {
      Op::SLEEP,           Op::MOV_B_DispGbr_R0,      Op::MOV_W_DispGbr_R0,      Op::MOV_L_DispGbr_R0,
      Op::MOV_B_R0_DispGbr, Op::MOV_W_R0_DispGbr,     Op::MOV_L_R0_DispGbr,      Op::CLRT,
      Op::SETT,            Op::SWAP_W_Rm_Rn,          Op::LDC_Rm_GBR,            Op::LDC_Rm_VBR,
      Op::STC_GBR_Rn,      Op::STC_VBR_Rn,            Op::LDC_L_AtRmInc_GBR,     Op::LDC_L_AtRmInc_SR,
      Op::LDC_L_AtRmInc_VBR, Op::STC_L_GBR_AtDecRn,   Op::STC_L_SR_AtDecRn,      Op::STC_L_VBR_AtDecRn,
      Op::ADDV_Rm_Rn,      Op::AND_B_Imm_R0Gbr,       Op::NEGC_Rm_Rn,            Op::OR_B_Imm_R0Gbr,
      Op::SHAL_Rn,         Op::SUBV_Rm_Rn,            Op::XOR_B_Imm_R0Gbr,       Op::CLRMAC,
      Op::MAC_W_AtRmInc_AtRnInc, Op::MAC_L_AtRmInc_AtRnInc, Op::DMULU_L_Rm_Rn,   Op::TAS_B_AtRn,
      Op::TST_B_Imm_R0Gbr, Op::BSRF_Rm,               Op::TRAPA_Imm,             Op::RTE,
      Op::ILLEGAL,
  };
  for (Op kind : kNone)
    t[kind] = false;
  return t;
}

constexpr std::array<bool, machine::kOpKindCount> kTranslatable = BuildTranslatable();

} // namespace

bool Translatable(Op kind) { return kTranslatable[kind]; }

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
