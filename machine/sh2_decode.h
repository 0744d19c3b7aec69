#pragma once
// SH-2 instruction kinds and the decode tables built from the pattern table.
// The numbering of the kinds, their cycle counts and the set of kinds that may
// not stand in a delay slot are shared by the interpreter, the runtime, the
// decode-table file and translated code.

#include <array>
#include <cstdint>

namespace vantor::machine {

enum Op : uint8_t {
  NOP = 0,
  SLEEP = 1,
  MOV_Rm_Rn = 2,
  MOV_B_AtRm_Rn = 3,
  MOV_W_AtRm_Rn = 4,
  MOV_L_AtRm_Rn = 5,
  MOV_B_R0Rm_Rn = 6,
  MOV_W_R0Rm_Rn = 7,
  MOV_L_R0Rm_Rn = 8,
  MOV_B_DispRm_R0 = 9,
  MOV_W_DispRm_R0 = 10,
  MOV_L_DispRm_Rn = 11,
  MOV_B_DispGbr_R0 = 12,
  MOV_W_DispGbr_R0 = 13,
  MOV_L_DispGbr_R0 = 14,
  MOV_B_Rm_AtDecRn = 15,
  MOV_W_Rm_AtDecRn = 16,
  MOV_L_Rm_AtDecRn = 17,
  MOV_B_AtRmInc_Rn = 18,
  MOV_W_AtRmInc_Rn = 19,
  MOV_L_AtRmInc_Rn = 20,
  MOV_B_Rm_AtRn = 21,
  MOV_W_Rm_AtRn = 22,
  MOV_L_Rm_AtRn = 23,
  MOV_B_Rm_R0Rn = 24,
  MOV_W_Rm_R0Rn = 25,
  MOV_L_Rm_R0Rn = 26,
  MOV_B_R0_DispRn = 27,
  MOV_W_R0_DispRn = 28,
  MOV_L_Rm_DispRn = 29,
  MOV_B_R0_DispGbr = 30,
  MOV_W_R0_DispGbr = 31,
  MOV_L_R0_DispGbr = 32,
  MOV_Imm_Rn = 33,
  MOV_W_DispPc_Rn = 34,
  MOV_L_DispPc_Rn = 35,
  MOVA_DispPc_R0 = 36,
  MOVT_Rn = 37,
  CLRT = 38,
  SETT = 39,
  EXTU_B_Rm_Rn = 40,
  EXTU_W_Rm_Rn = 41,
  EXTS_B_Rm_Rn = 42,
  EXTS_W_Rm_Rn = 43,
  SWAP_B_Rm_Rn = 44,
  SWAP_W_Rm_Rn = 45,
  XTRCT_Rm_Rn = 46,
  LDC_Rm_GBR = 47,
  LDC_Rm_SR = 48,
  LDC_Rm_VBR = 49,
  LDS_Rm_MACH = 50,
  LDS_Rm_MACL = 51,
  LDS_Rm_PR = 52,
  STC_GBR_Rn = 53,
  STC_SR_Rn = 54,
  STC_VBR_Rn = 55,
  STS_MACH_Rn = 56,
  STS_MACL_Rn = 57,
  STS_PR_Rn = 58,
  LDC_L_AtRmInc_GBR = 59,
  LDC_L_AtRmInc_SR = 60,
  LDC_L_AtRmInc_VBR = 61,
  LDS_L_AtRmInc_MACH = 62,
  LDS_L_AtRmInc_MACL = 63,
  LDS_L_AtRmInc_PR = 64,
  STC_L_GBR_AtDecRn = 65,
  STC_L_SR_AtDecRn = 66,
  STC_L_VBR_AtDecRn = 67,
  STS_L_MACH_AtDecRn = 68,
  STS_L_MACL_AtDecRn = 69,
  STS_L_PR_AtDecRn = 70,
  ADD_Rm_Rn = 71,
  ADD_Imm_Rn = 72,
  ADDC_Rm_Rn = 73,
  ADDV_Rm_Rn = 74,
  AND_Rm_Rn = 75,
  AND_Imm_R0 = 76,
  AND_B_Imm_R0Gbr = 77,
  NEG_Rm_Rn = 78,
  NEGC_Rm_Rn = 79,
  NOT_Rm_Rn = 80,
  OR_Rm_Rn = 81,
  OR_Imm_R0 = 82,
  OR_B_Imm_R0Gbr = 83,
  ROTCL_Rn = 84,
  ROTCR_Rn = 85,
  ROTL_Rn = 86,
  ROTR_Rn = 87,
  SHAL_Rn = 88,
  SHAR_Rn = 89,
  SHLL_Rn = 90,
  SHLL2_Rn = 91,
  SHLL8_Rn = 92,
  SHLL16_Rn = 93,
  SHLR_Rn = 94,
  SHLR2_Rn = 95,
  SHLR8_Rn = 96,
  SHLR16_Rn = 97,
  SUB_Rm_Rn = 98,
  SUBC_Rm_Rn = 99,
  SUBV_Rm_Rn = 100,
  XOR_Rm_Rn = 101,
  XOR_Imm_R0 = 102,
  XOR_B_Imm_R0Gbr = 103,
  DT_Rn = 104,
  CLRMAC = 105,
  MAC_W_AtRmInc_AtRnInc = 106,
  MAC_L_AtRmInc_AtRnInc = 107,
  MUL_L_Rm_Rn = 108,
  MULS_W_Rm_Rn = 109,
  MULU_W_Rm_Rn = 110,
  DMULS_L_Rm_Rn = 111,
  DMULU_L_Rm_Rn = 112,
  DIV0S_Rm_Rn = 113,
  DIV0U = 114,
  DIV1_Rm_Rn = 115,
  CMPEQ_Imm_R0 = 116,
  CMPEQ_Rm_Rn = 117,
  CMPGE_Rm_Rn = 118,
  CMPGT_Rm_Rn = 119,
  CMPHI_Rm_Rn = 120,
  CMPHS_Rm_Rn = 121,
  CMPPL_Rn = 122,
  CMPPZ_Rn = 123,
  CMPSTR_Rm_Rn = 124,
  TAS_B_AtRn = 125,
  TST_Rm_Rn = 126,
  TST_Imm_R0 = 127,
  TST_B_Imm_R0Gbr = 128,
  BF_disp = 129,
  BFS_disp = 130,
  BT_disp = 131,
  BTS_disp = 132,
  BRA_disp = 133,
  BRAF_Rm = 134,
  BSR_disp = 135,
  BSRF_Rm = 136,
  JMP_AtRm = 137,
  JSR_AtRm = 138,
  TRAPA_Imm = 139,
  RTE = 140,
  RTS = 141,
  ILLEGAL = 142, // matches no pattern
};

constexpr int kOpKindCount = 143;
constexpr int kOpPatternCount = 142;

// One pattern: an opcode belongs to it when (opcode & mask) == match.
struct OpPattern {
  Op kind;
  uint8_t reserved;
  uint16_t mask;
  uint16_t match;
};
static_assert(sizeof(OpPattern) == 6);

extern const std::array<OpPattern, kOpPatternCount> kOpPatterns;

// Cycle counts of kinds 59 to 141; kinds 0 to 58 and the illegal kind take 1.
// These deliberately differ from the processor manual in places (BF/BT always
// 2, TRAPA 1, STC.L 3, RTE 4, TAS.B 4) and every user relies on them.
constexpr int kOpCycleTableFirst = 59;
extern const std::array<uint8_t, 83> kOpCycleTable;

// Mnemonics with their operand forms, by kind ("illegal" for kind 142).
extern const std::array<const char*, kOpKindCount> kOpMnemonics;

// Kind and cycle count of every opcode; built at compile time so no static
// initialiser can ever see them empty.
extern const std::array<Op, 65536> g_opKinds;
extern const std::array<uint8_t, 65536> g_opCycles;

// Branches, TRAPA, RTE, RTS and the illegal kind may not stand in a delay slot.
constexpr bool IllegalInSlot(Op kind) { return kind >= BF_disp; }

} // namespace vantor::machine
