#pragma once
// SH-2 instruction kinds: one row per kind with everything its users need,
// and the per-opcode decode tables built from the rows. The interpreter
// switches on the kinds, the runtime's block rules read their control flow
// and slot rule, the decode-table file carries their numbers, cycles and slot
// rule to the translator, and the translator reads the rest of the row (what
// the kind reads or writes, what an exit after it names as loaded, whether it
// holds interrupts off) to emit the interpreter's semantics. The numbering
// (row order), the cycle counts and the slot rule are facts of the whole
// system and of the decode-table file.

#include <array>
#include <cstdint>

namespace vantor::machine {

// The rows, in kind order. Columns:
//   kind      enum name
//   mnemonic  with its operand forms, as the processor manual writes them
//   mask      an opcode belongs to the kind when (opcode & mask) == match;
//   match     the last row (ILLEGAL) has no pattern: it is every opcode
//             that fits no other row
//   cycles    the count every user charges; it deliberately differs from
//             the processor manual in places (BF/BT always 2, TRAPA 1,
//             STC.L 3, RTE 4, TAS.B 4) and memory accesses add nothing
//   flow      Next: goes on with the next instruction; Branch: BF/BT, may
//             branch, no delay slot; Jump: unconditional delayed branch;
//             Call: delayed subroutine call (sets PR); JumpIf: BF/S, BT/S;
//             Stop: never part of a block (SLEEP, TRAPA, undefined)
//   slot      Slot: may stand in a delay slot; NoSlot: may not (branches,
//             TRAPA, RTE, RTS, undefined)
//   access    guest memory: None, Read, Write, Modify (reads then writes
//             the same unit); PC-relative literals are reads
//   size      bytes per access (MAC reads two units of this size)
//   loads     what an exit right after it names as the loaded register:
//             Rn (bits 8-11), R0, Pr, or None
//   effect    Hold: interrupts wait until after the next instruction (every
//             LDC, LDS, STC, STS form); Sr: writes the whole of SR, so the
//             mask may let a pending request in; HoldSr: both; None
//
// A fast dispatch can expand the rows into a switch:
//   #define CASE(kind, ...) case kind: ...; break;
//   switch (g_opKinds[opcode]) { VANTOR_SH2_KINDS(CASE) }
#define VANTOR_SH2_KINDS(X)                                                                               \
  X(NOP, "NOP", 0xFFFF, 0x0009, 1, Next, Slot, None, 0, None, None)                                       \
  X(SLEEP, "SLEEP", 0xFFFF, 0x001B, 1, Stop, Slot, None, 0, None, None)                                   \
  X(MOV_Rm_Rn, "MOV Rm,Rn", 0xF00F, 0x6003, 1, Next, Slot, None, 0, None, None)                           \
  X(MOV_B_AtRm_Rn, "MOV.B @Rm,Rn", 0xF00F, 0x6000, 1, Next, Slot, Read, 1, Rn, None)                      \
  X(MOV_W_AtRm_Rn, "MOV.W @Rm,Rn", 0xF00F, 0x6001, 1, Next, Slot, Read, 2, Rn, None)                      \
  X(MOV_L_AtRm_Rn, "MOV.L @Rm,Rn", 0xF00F, 0x6002, 1, Next, Slot, Read, 4, Rn, None)                      \
  X(MOV_B_R0Rm_Rn, "MOV.B @(R0,Rm),Rn", 0xF00F, 0x000C, 1, Next, Slot, Read, 1, Rn, None)                 \
  X(MOV_W_R0Rm_Rn, "MOV.W @(R0,Rm),Rn", 0xF00F, 0x000D, 1, Next, Slot, Read, 2, Rn, None)                 \
  X(MOV_L_R0Rm_Rn, "MOV.L @(R0,Rm),Rn", 0xF00F, 0x000E, 1, Next, Slot, Read, 4, Rn, None)                 \
  X(MOV_B_DispRm_R0, "MOV.B @(disp,Rm),R0", 0xFF00, 0x8400, 1, Next, Slot, Read, 1, R0, None)             \
  X(MOV_W_DispRm_R0, "MOV.W @(disp,Rm),R0", 0xFF00, 0x8500, 1, Next, Slot, Read, 2, R0, None)             \
  X(MOV_L_DispRm_Rn, "MOV.L @(disp,Rm),Rn", 0xF000, 0x5000, 1, Next, Slot, Read, 4, Rn, None)             \
  X(MOV_B_DispGbr_R0, "MOV.B @(disp,GBR),R0", 0xFF00, 0xC400, 1, Next, Slot, Read, 1, R0, None)           \
  X(MOV_W_DispGbr_R0, "MOV.W @(disp,GBR),R0", 0xFF00, 0xC500, 1, Next, Slot, Read, 2, R0, None)           \
  X(MOV_L_DispGbr_R0, "MOV.L @(disp,GBR),R0", 0xFF00, 0xC600, 1, Next, Slot, Read, 4, R0, None)           \
  X(MOV_B_Rm_AtDecRn, "MOV.B Rm,@-Rn", 0xF00F, 0x2004, 1, Next, Slot, Write, 1, None, None)               \
  X(MOV_W_Rm_AtDecRn, "MOV.W Rm,@-Rn", 0xF00F, 0x2005, 1, Next, Slot, Write, 2, None, None)               \
  X(MOV_L_Rm_AtDecRn, "MOV.L Rm,@-Rn", 0xF00F, 0x2006, 1, Next, Slot, Write, 4, None, None)               \
  X(MOV_B_AtRmInc_Rn, "MOV.B @Rm+,Rn", 0xF00F, 0x6004, 1, Next, Slot, Read, 1, Rn, None)                  \
  X(MOV_W_AtRmInc_Rn, "MOV.W @Rm+,Rn", 0xF00F, 0x6005, 1, Next, Slot, Read, 2, Rn, None)                  \
  X(MOV_L_AtRmInc_Rn, "MOV.L @Rm+,Rn", 0xF00F, 0x6006, 1, Next, Slot, Read, 4, Rn, None)                  \
  X(MOV_B_Rm_AtRn, "MOV.B Rm,@Rn", 0xF00F, 0x2000, 1, Next, Slot, Write, 1, None, None)                   \
  X(MOV_W_Rm_AtRn, "MOV.W Rm,@Rn", 0xF00F, 0x2001, 1, Next, Slot, Write, 2, None, None)                   \
  X(MOV_L_Rm_AtRn, "MOV.L Rm,@Rn", 0xF00F, 0x2002, 1, Next, Slot, Write, 4, None, None)                   \
  X(MOV_B_Rm_R0Rn, "MOV.B Rm,@(R0,Rn)", 0xF00F, 0x0004, 1, Next, Slot, Write, 1, None, None)              \
  X(MOV_W_Rm_R0Rn, "MOV.W Rm,@(R0,Rn)", 0xF00F, 0x0005, 1, Next, Slot, Write, 2, None, None)              \
  X(MOV_L_Rm_R0Rn, "MOV.L Rm,@(R0,Rn)", 0xF00F, 0x0006, 1, Next, Slot, Write, 4, None, None)              \
  X(MOV_B_R0_DispRn, "MOV.B R0,@(disp,Rn)", 0xFF00, 0x8000, 1, Next, Slot, Write, 1, None, None)          \
  X(MOV_W_R0_DispRn, "MOV.W R0,@(disp,Rn)", 0xFF00, 0x8100, 1, Next, Slot, Write, 2, None, None)          \
  X(MOV_L_Rm_DispRn, "MOV.L Rm,@(disp,Rn)", 0xF000, 0x1000, 1, Next, Slot, Write, 4, None, None)          \
  X(MOV_B_R0_DispGbr, "MOV.B R0,@(disp,GBR)", 0xFF00, 0xC000, 1, Next, Slot, Write, 1, None, None)        \
  X(MOV_W_R0_DispGbr, "MOV.W R0,@(disp,GBR)", 0xFF00, 0xC100, 1, Next, Slot, Write, 2, None, None)        \
  X(MOV_L_R0_DispGbr, "MOV.L R0,@(disp,GBR)", 0xFF00, 0xC200, 1, Next, Slot, Write, 4, None, None)        \
  X(MOV_Imm_Rn, "MOV #imm,Rn", 0xF000, 0xE000, 1, Next, Slot, None, 0, None, None)                        \
  X(MOV_W_DispPc_Rn, "MOV.W @(disp,PC),Rn", 0xF000, 0x9000, 1, Next, Slot, Read, 2, Rn, None)             \
  X(MOV_L_DispPc_Rn, "MOV.L @(disp,PC),Rn", 0xF000, 0xD000, 1, Next, Slot, Read, 4, Rn, None)             \
  X(MOVA_DispPc_R0, "MOVA @(disp,PC),R0", 0xFF00, 0xC700, 1, Next, Slot, None, 0, None, None)             \
  X(MOVT_Rn, "MOVT Rn", 0xF0FF, 0x0029, 1, Next, Slot, None, 0, None, None)                               \
  X(CLRT, "CLRT", 0xFFFF, 0x0008, 1, Next, Slot, None, 0, None, None)                                     \
  X(SETT, "SETT", 0xFFFF, 0x0018, 1, Next, Slot, None, 0, None, None)                                     \
  X(EXTU_B_Rm_Rn, "EXTU.B Rm,Rn", 0xF00F, 0x600C, 1, Next, Slot, None, 0, None, None)                     \
  X(EXTU_W_Rm_Rn, "EXTU.W Rm,Rn", 0xF00F, 0x600D, 1, Next, Slot, None, 0, None, None)                     \
  X(EXTS_B_Rm_Rn, "EXTS.B Rm,Rn", 0xF00F, 0x600E, 1, Next, Slot, None, 0, None, None)                     \
  X(EXTS_W_Rm_Rn, "EXTS.W Rm,Rn", 0xF00F, 0x600F, 1, Next, Slot, None, 0, None, None)                     \
  X(SWAP_B_Rm_Rn, "SWAP.B Rm,Rn", 0xF00F, 0x6008, 1, Next, Slot, None, 0, None, None)                     \
  X(SWAP_W_Rm_Rn, "SWAP.W Rm,Rn", 0xF00F, 0x6009, 1, Next, Slot, None, 0, None, None)                     \
  X(XTRCT_Rm_Rn, "XTRCT Rm,Rn", 0xF00F, 0x200D, 1, Next, Slot, None, 0, None, None)                       \
  X(LDC_Rm_GBR, "LDC Rm,GBR", 0xF0FF, 0x401E, 1, Next, Slot, None, 0, None, Hold)                         \
  X(LDC_Rm_SR, "LDC Rm,SR", 0xF0FF, 0x400E, 1, Next, Slot, None, 0, None, HoldSr)                         \
  X(LDC_Rm_VBR, "LDC Rm,VBR", 0xF0FF, 0x402E, 1, Next, Slot, None, 0, None, Hold)                         \
  X(LDS_Rm_MACH, "LDS Rm,MACH", 0xF0FF, 0x400A, 1, Next, Slot, None, 0, None, Hold)                       \
  X(LDS_Rm_MACL, "LDS Rm,MACL", 0xF0FF, 0x401A, 1, Next, Slot, None, 0, None, Hold)                       \
  X(LDS_Rm_PR, "LDS Rm,PR", 0xF0FF, 0x402A, 1, Next, Slot, None, 0, None, Hold)                           \
  X(STC_GBR_Rn, "STC GBR,Rn", 0xF0FF, 0x0012, 1, Next, Slot, None, 0, None, Hold)                         \
  X(STC_SR_Rn, "STC SR,Rn", 0xF0FF, 0x0002, 1, Next, Slot, None, 0, None, Hold)                           \
  X(STC_VBR_Rn, "STC VBR,Rn", 0xF0FF, 0x0022, 1, Next, Slot, None, 0, None, Hold)                         \
  X(STS_MACH_Rn, "STS MACH,Rn", 0xF0FF, 0x000A, 1, Next, Slot, None, 0, None, Hold)                       \
  X(STS_MACL_Rn, "STS MACL,Rn", 0xF0FF, 0x001A, 1, Next, Slot, None, 0, Rn, Hold)                         \
  X(STS_PR_Rn, "STS PR,Rn", 0xF0FF, 0x002A, 1, Next, Slot, None, 0, None, Hold)                           \
  X(LDC_L_AtRmInc_GBR, "LDC.L @Rm+,GBR", 0xF0FF, 0x4017, 3, Next, Slot, Read, 4, None, Hold)              \
  X(LDC_L_AtRmInc_SR, "LDC.L @Rm+,SR", 0xF0FF, 0x4007, 3, Next, Slot, Read, 4, None, HoldSr)              \
  X(LDC_L_AtRmInc_VBR, "LDC.L @Rm+,VBR", 0xF0FF, 0x4027, 3, Next, Slot, Read, 4, None, Hold)              \
  X(LDS_L_AtRmInc_MACH, "LDS.L @Rm+,MACH", 0xF0FF, 0x4006, 1, Next, Slot, Read, 4, None, Hold)            \
  X(LDS_L_AtRmInc_MACL, "LDS.L @Rm+,MACL", 0xF0FF, 0x4016, 1, Next, Slot, Read, 4, None, Hold)            \
  X(LDS_L_AtRmInc_PR, "LDS.L @Rm+,PR", 0xF0FF, 0x4026, 1, Next, Slot, Read, 4, Pr, Hold)                  \
  X(STC_L_GBR_AtDecRn, "STC.L GBR,@-Rn", 0xF0FF, 0x4013, 3, Next, Slot, Write, 4, None, Hold)             \
  X(STC_L_SR_AtDecRn, "STC.L SR,@-Rn", 0xF0FF, 0x4003, 3, Next, Slot, Write, 4, None, Hold)               \
  X(STC_L_VBR_AtDecRn, "STC.L VBR,@-Rn", 0xF0FF, 0x4023, 3, Next, Slot, Write, 4, None, Hold)             \
  X(STS_L_MACH_AtDecRn, "STS.L MACH,@-Rn", 0xF0FF, 0x4002, 1, Next, Slot, Write, 4, None, Hold)           \
  X(STS_L_MACL_AtDecRn, "STS.L MACL,@-Rn", 0xF0FF, 0x4012, 1, Next, Slot, Write, 4, None, Hold)           \
  X(STS_L_PR_AtDecRn, "STS.L PR,@-Rn", 0xF0FF, 0x4022, 1, Next, Slot, Write, 4, None, Hold)               \
  X(ADD_Rm_Rn, "ADD Rm,Rn", 0xF00F, 0x300C, 1, Next, Slot, None, 0, None, None)                           \
  X(ADD_Imm_Rn, "ADD #imm,Rn", 0xF000, 0x7000, 1, Next, Slot, None, 0, None, None)                        \
  X(ADDC_Rm_Rn, "ADDC Rm,Rn", 0xF00F, 0x300E, 1, Next, Slot, None, 0, None, None)                         \
  X(ADDV_Rm_Rn, "ADDV Rm,Rn", 0xF00F, 0x300F, 1, Next, Slot, None, 0, None, None)                         \
  X(AND_Rm_Rn, "AND Rm,Rn", 0xF00F, 0x2009, 1, Next, Slot, None, 0, None, None)                           \
  X(AND_Imm_R0, "AND #imm,R0", 0xFF00, 0xC900, 1, Next, Slot, None, 0, None, None)                        \
  X(AND_B_Imm_R0Gbr, "AND.B #imm,@(R0,GBR)", 0xFF00, 0xCD00, 3, Next, Slot, Modify, 1, None, None)        \
  X(NEG_Rm_Rn, "NEG Rm,Rn", 0xF00F, 0x600B, 1, Next, Slot, None, 0, None, None)                           \
  X(NEGC_Rm_Rn, "NEGC Rm,Rn", 0xF00F, 0x600A, 1, Next, Slot, None, 0, None, None)                         \
  X(NOT_Rm_Rn, "NOT Rm,Rn", 0xF00F, 0x6007, 1, Next, Slot, None, 0, None, None)                           \
  X(OR_Rm_Rn, "OR Rm,Rn", 0xF00F, 0x200B, 1, Next, Slot, None, 0, None, None)                             \
  X(OR_Imm_R0, "OR #imm,R0", 0xFF00, 0xCB00, 1, Next, Slot, None, 0, None, None)                          \
  X(OR_B_Imm_R0Gbr, "OR.B #imm,@(R0,GBR)", 0xFF00, 0xCF00, 3, Next, Slot, Modify, 1, None, None)          \
  X(ROTCL_Rn, "ROTCL Rn", 0xF0FF, 0x4024, 1, Next, Slot, None, 0, None, None)                             \
  X(ROTCR_Rn, "ROTCR Rn", 0xF0FF, 0x4025, 1, Next, Slot, None, 0, None, None)                             \
  X(ROTL_Rn, "ROTL Rn", 0xF0FF, 0x4004, 1, Next, Slot, None, 0, None, None)                               \
  X(ROTR_Rn, "ROTR Rn", 0xF0FF, 0x4005, 1, Next, Slot, None, 0, None, None)                               \
  X(SHAL_Rn, "SHAL Rn", 0xF0FF, 0x4020, 1, Next, Slot, None, 0, None, None)                               \
  X(SHAR_Rn, "SHAR Rn", 0xF0FF, 0x4021, 1, Next, Slot, None, 0, None, None)                               \
  X(SHLL_Rn, "SHLL Rn", 0xF0FF, 0x4000, 1, Next, Slot, None, 0, None, None)                               \
  X(SHLL2_Rn, "SHLL2 Rn", 0xF0FF, 0x4008, 1, Next, Slot, None, 0, None, None)                             \
  X(SHLL8_Rn, "SHLL8 Rn", 0xF0FF, 0x4018, 1, Next, Slot, None, 0, None, None)                             \
  X(SHLL16_Rn, "SHLL16 Rn", 0xF0FF, 0x4028, 1, Next, Slot, None, 0, None, None)                           \
  X(SHLR_Rn, "SHLR Rn", 0xF0FF, 0x4001, 1, Next, Slot, None, 0, None, None)                               \
  X(SHLR2_Rn, "SHLR2 Rn", 0xF0FF, 0x4009, 1, Next, Slot, None, 0, None, None)                             \
  X(SHLR8_Rn, "SHLR8 Rn", 0xF0FF, 0x4019, 1, Next, Slot, None, 0, None, None)                             \
  X(SHLR16_Rn, "SHLR16 Rn", 0xF0FF, 0x4029, 1, Next, Slot, None, 0, None, None)                           \
  X(SUB_Rm_Rn, "SUB Rm,Rn", 0xF00F, 0x3008, 1, Next, Slot, None, 0, None, None)                           \
  X(SUBC_Rm_Rn, "SUBC Rm,Rn", 0xF00F, 0x300A, 1, Next, Slot, None, 0, None, None)                         \
  X(SUBV_Rm_Rn, "SUBV Rm,Rn", 0xF00F, 0x300B, 1, Next, Slot, None, 0, None, None)                         \
  X(XOR_Rm_Rn, "XOR Rm,Rn", 0xF00F, 0x200A, 1, Next, Slot, None, 0, None, None)                           \
  X(XOR_Imm_R0, "XOR #imm,R0", 0xFF00, 0xCA00, 1, Next, Slot, None, 0, None, None)                        \
  X(XOR_B_Imm_R0Gbr, "XOR.B #imm,@(R0,GBR)", 0xFF00, 0xCE00, 3, Next, Slot, Modify, 1, None, None)        \
  X(DT_Rn, "DT Rn", 0xF0FF, 0x4010, 1, Next, Slot, None, 0, None, None)                                   \
  X(CLRMAC, "CLRMAC", 0xFFFF, 0x0028, 1, Next, Slot, None, 0, None, None)                                 \
  X(MAC_W_AtRmInc_AtRnInc, "MAC.W @Rm+,@Rn+", 0xF00F, 0x400F, 3, Next, Slot, Read, 2, None, None)         \
  X(MAC_L_AtRmInc_AtRnInc, "MAC.L @Rm+,@Rn+", 0xF00F, 0x000F, 3, Next, Slot, Read, 4, None, None)         \
  X(MUL_L_Rm_Rn, "MUL.L Rm,Rn", 0xF00F, 0x0007, 2, Next, Slot, None, 0, None, None)                       \
  X(MULS_W_Rm_Rn, "MULS.W Rm,Rn", 0xF00F, 0x200F, 1, Next, Slot, None, 0, None, None)                     \
  X(MULU_W_Rm_Rn, "MULU.W Rm,Rn", 0xF00F, 0x200E, 1, Next, Slot, None, 0, None, None)                     \
  X(DMULS_L_Rm_Rn, "DMULS.L Rm,Rn", 0xF00F, 0x300D, 2, Next, Slot, None, 0, None, None)                   \
  X(DMULU_L_Rm_Rn, "DMULU.L Rm,Rn", 0xF00F, 0x3005, 2, Next, Slot, None, 0, None, None)                   \
  X(DIV0S_Rm_Rn, "DIV0S Rm,Rn", 0xF00F, 0x2007, 1, Next, Slot, None, 0, None, None)                       \
  X(DIV0U, "DIV0U", 0xFFFF, 0x0019, 1, Next, Slot, None, 0, None, None)                                   \
  X(DIV1_Rm_Rn, "DIV1 Rm,Rn", 0xF00F, 0x3004, 1, Next, Slot, None, 0, None, None)                         \
  X(CMPEQ_Imm_R0, "CMP/EQ #imm,R0", 0xFF00, 0x8800, 1, Next, Slot, None, 0, None, None)                   \
  X(CMPEQ_Rm_Rn, "CMP/EQ Rm,Rn", 0xF00F, 0x3000, 1, Next, Slot, None, 0, None, None)                      \
  X(CMPGE_Rm_Rn, "CMP/GE Rm,Rn", 0xF00F, 0x3003, 1, Next, Slot, None, 0, None, None)                      \
  X(CMPGT_Rm_Rn, "CMP/GT Rm,Rn", 0xF00F, 0x3007, 1, Next, Slot, None, 0, None, None)                      \
  X(CMPHI_Rm_Rn, "CMP/HI Rm,Rn", 0xF00F, 0x3006, 1, Next, Slot, None, 0, None, None)                      \
  X(CMPHS_Rm_Rn, "CMP/HS Rm,Rn", 0xF00F, 0x3002, 1, Next, Slot, None, 0, None, None)                      \
  X(CMPPL_Rn, "CMP/PL Rn", 0xF0FF, 0x4015, 1, Next, Slot, None, 0, None, None)                            \
  X(CMPPZ_Rn, "CMP/PZ Rn", 0xF0FF, 0x4011, 1, Next, Slot, None, 0, None, None)                            \
  X(CMPSTR_Rm_Rn, "CMP/STR Rm,Rn", 0xF00F, 0x200C, 1, Next, Slot, None, 0, None, None)                    \
  X(TAS_B_AtRn, "TAS.B @Rn", 0xF0FF, 0x401B, 4, Next, Slot, Modify, 1, None, None)                        \
  X(TST_Rm_Rn, "TST Rm,Rn", 0xF00F, 0x2008, 1, Next, Slot, None, 0, None, None)                           \
  X(TST_Imm_R0, "TST #imm,R0", 0xFF00, 0xC800, 1, Next, Slot, None, 0, None, None)                        \
  X(TST_B_Imm_R0Gbr, "TST.B #imm,@(R0,GBR)", 0xFF00, 0xCC00, 3, Next, Slot, Read, 1, None, None)          \
  X(BF_disp, "BF disp", 0xFF00, 0x8B00, 2, Branch, NoSlot, None, 0, None, None)                           \
  X(BFS_disp, "BF/S disp", 0xFF00, 0x8F00, 2, JumpIf, NoSlot, None, 0, None, None)                        \
  X(BT_disp, "BT disp", 0xFF00, 0x8900, 2, Branch, NoSlot, None, 0, None, None)                           \
  X(BTS_disp, "BT/S disp", 0xFF00, 0x8D00, 2, JumpIf, NoSlot, None, 0, None, None)                        \
  X(BRA_disp, "BRA disp", 0xF000, 0xA000, 2, Jump, NoSlot, None, 0, None, None)                           \
  X(BRAF_Rm, "BRAF Rm", 0xF0FF, 0x0023, 2, Jump, NoSlot, None, 0, None, None)                             \
  X(BSR_disp, "BSR disp", 0xF000, 0xB000, 2, Call, NoSlot, None, 0, None, None)                           \
  X(BSRF_Rm, "BSRF Rm", 0xF0FF, 0x0003, 2, Call, NoSlot, None, 0, None, None)                             \
  X(JMP_AtRm, "JMP @Rm", 0xF0FF, 0x402B, 2, Jump, NoSlot, None, 0, None, None)                            \
  X(JSR_AtRm, "JSR @Rm", 0xF0FF, 0x400B, 2, Call, NoSlot, None, 0, None, None)                            \
  X(TRAPA_Imm, "TRAPA #imm", 0xFF00, 0xC300, 1, Stop, NoSlot, Write, 4, None, None)                       \
  X(RTE, "RTE", 0xFFFF, 0x002B, 4, Jump, NoSlot, Read, 4, None, Sr)                                       \
  X(RTS, "RTS", 0xFFFF, 0x000B, 2, Jump, NoSlot, None, 0, None, None)                                     \
  X(ILLEGAL, "illegal", 0x0000, 0x0000, 1, Stop, NoSlot, None, 0, None, None)

enum Op : uint8_t {
#define VANTOR_SH2_KIND_NAME(kind, ...) kind,
  VANTOR_SH2_KINDS(VANTOR_SH2_KIND_NAME)
#undef VANTOR_SH2_KIND_NAME
};

constexpr int kOpKindCount = ILLEGAL + 1;
constexpr int kOpPatternCount = ILLEGAL; // every kind but ILLEGAL has a pattern

// The numbers are those of the decode-table file; a row moved or added in
// the middle would change them.
static_assert(NOP == 0 && MOV_B_DispGbr_R0 == 12 && LDC_Rm_GBR == 47 && LDC_L_AtRmInc_GBR == 59 &&
              ADD_Rm_Rn == 71 && DIV1_Rm_Rn == 115 && BF_disp == 129 && RTS == 141 && ILLEGAL == 142);

enum class OpFlow : uint8_t { kNext, kBranch, kJump, kCall, kJumpIf, kStop };
enum class OpAccess : uint8_t { kNone, kRead, kWrite, kModify };
enum class OpLoads : uint8_t { kNone, kRn, kR0, kPr };
enum class OpEffect : uint8_t { kNone, kHold, kSr, kHoldSr };

struct OpRow {
  Op kind;
  const char* mnemonic;
  uint16_t mask;
  uint16_t match;
  uint8_t cycles;
  OpFlow flow;
  bool slot; // may stand in a delay slot
  OpAccess access;
  uint8_t size;
  OpLoads loads;
  OpEffect effect;
};

inline constexpr std::array<OpRow, kOpKindCount> kOps = {{
#define VANTOR_SH2_KIND_ROW(kind, mnemonic, mask, match, cycles, flow, slot, access, size, loads, effect) \
  {kind,                                                                                                  \
   mnemonic,                                                                                              \
   mask,                                                                                                  \
   match,                                                                                                 \
   cycles,                                                                                                \
   OpFlow::k##flow,                                                                                       \
   VANTOR_SH2_SLOT_##slot,                                                                                \
   OpAccess::k##access,                                                                                   \
   size,                                                                                                  \
   OpLoads::k##loads,                                                                                     \
   OpEffect::k##effect},
#define VANTOR_SH2_SLOT_Slot true
#define VANTOR_SH2_SLOT_NoSlot false
    VANTOR_SH2_KINDS(VANTOR_SH2_KIND_ROW)
#undef VANTOR_SH2_SLOT_NoSlot
#undef VANTOR_SH2_SLOT_Slot
#undef VANTOR_SH2_KIND_ROW
}};

// One pattern as the decode tables are built from it: an opcode belongs to
// it when (opcode & mask) == match.
struct OpPattern {
  Op kind;
  uint8_t reserved;
  uint16_t mask;
  uint16_t match;
};
static_assert(sizeof(OpPattern) == 6);

inline constexpr std::array<OpPattern, kOpPatternCount> kOpPatterns = [] {
  std::array<OpPattern, kOpPatternCount> patterns{};
  for (int i = 0; i < kOpPatternCount; ++i)
    patterns[i] = {kOps[i].kind, 0, kOps[i].mask, kOps[i].match};
  return patterns;
}();

// Kind and cycle count of every opcode; built at compile time so no static
// initialiser can ever see them empty.
extern const std::array<Op, 65536> g_opKinds;
extern const std::array<uint8_t, 65536> g_opCycles;

// The kind of an opcode by scanning the rows, first fit; the same answer as
// g_opKinds, for users that cannot link the tables.
constexpr Op DecodeKind(uint16_t opcode) {
  for (const OpPattern& pattern : kOpPatterns)
    if ((opcode & pattern.mask) == pattern.match)
      return pattern.kind;
  return ILLEGAL;
}

// What the block rules ask of a kind.
constexpr bool IllegalInSlot(Op kind) { return !kOps[kind].slot; }
// SLEEP, TRAPA and undefined opcodes end a block before them.
constexpr bool StopsBlock(Op kind) { return kOps[kind].flow == OpFlow::kStop; }
// Has a delay slot: BRA, BRAF, BSR, BSRF, JMP, JSR, RTE, RTS, BF/S, BT/S.
constexpr bool HasDelaySlot(Op kind) {
  const OpFlow flow = kOps[kind].flow;
  return flow == OpFlow::kJump || flow == OpFlow::kCall || flow == OpFlow::kJumpIf;
}
// Always branches after its slot: BRA, BRAF, BSR, BSRF, JMP, JSR, RTE, RTS.
constexpr bool AlwaysBranches(Op kind) {
  return kOps[kind].flow == OpFlow::kJump || kOps[kind].flow == OpFlow::kCall;
}
// Every LDC, LDS, STC and STS form: no interrupt before the next instruction.
constexpr bool HoldsInterrupts(Op kind) {
  return kOps[kind].effect == OpEffect::kHold || kOps[kind].effect == OpEffect::kHoldSr;
}
// Writes SR as a whole, so the mask may let a pending request in.
constexpr bool WritesSr(Op kind) {
  return kOps[kind].effect == OpEffect::kSr || kOps[kind].effect == OpEffect::kHoldSr;
}
constexpr bool AccessesMemory(Op kind) { return kOps[kind].access != OpAccess::kNone; }

// Operand fields. The signed ones come back as 32-bit two's complement, so
// address sums wrap like the processor's.
constexpr uint32_t FieldN(uint32_t op) { return op >> 8 & 0xF; }
constexpr uint32_t FieldM(uint32_t op) { return op >> 4 & 0xF; }
constexpr uint32_t Disp4(uint32_t op) { return op & 0xF; }
constexpr uint32_t Imm8(uint32_t op) { return op & 0xFF; }
constexpr uint32_t SImm8(uint32_t op) { return static_cast<uint32_t>(static_cast<int8_t>(op)); }
constexpr uint32_t SImm12(uint32_t op) { return static_cast<uint32_t>(static_cast<int32_t>(op << 20) >> 20); }

} // namespace vantor::machine
