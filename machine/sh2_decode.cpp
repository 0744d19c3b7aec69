#include "machine/sh2_decode.h"

namespace vantor::machine {

constexpr std::array<OpPattern, kOpPatternCount> kPatternTable = {{
    {NOP, 0, 0xFFFF, 0x0009},
    {SLEEP, 0, 0xFFFF, 0x001B},
    {MOV_Rm_Rn, 0, 0xF00F, 0x6003},
    {MOV_B_AtRm_Rn, 0, 0xF00F, 0x6000},
    {MOV_W_AtRm_Rn, 0, 0xF00F, 0x6001},
    {MOV_L_AtRm_Rn, 0, 0xF00F, 0x6002},
    {MOV_B_R0Rm_Rn, 0, 0xF00F, 0x000C},
    {MOV_W_R0Rm_Rn, 0, 0xF00F, 0x000D},
    {MOV_L_R0Rm_Rn, 0, 0xF00F, 0x000E},
    {MOV_B_DispRm_R0, 0, 0xFF00, 0x8400},
    {MOV_W_DispRm_R0, 0, 0xFF00, 0x8500},
    {MOV_L_DispRm_Rn, 0, 0xF000, 0x5000},
    {MOV_B_DispGbr_R0, 0, 0xFF00, 0xC400},
    {MOV_W_DispGbr_R0, 0, 0xFF00, 0xC500},
    {MOV_L_DispGbr_R0, 0, 0xFF00, 0xC600},
    {MOV_B_Rm_AtDecRn, 0, 0xF00F, 0x2004},
    {MOV_W_Rm_AtDecRn, 0, 0xF00F, 0x2005},
    {MOV_L_Rm_AtDecRn, 0, 0xF00F, 0x2006},
    {MOV_B_AtRmInc_Rn, 0, 0xF00F, 0x6004},
    {MOV_W_AtRmInc_Rn, 0, 0xF00F, 0x6005},
    {MOV_L_AtRmInc_Rn, 0, 0xF00F, 0x6006},
    {MOV_B_Rm_AtRn, 0, 0xF00F, 0x2000},
    {MOV_W_Rm_AtRn, 0, 0xF00F, 0x2001},
    {MOV_L_Rm_AtRn, 0, 0xF00F, 0x2002},
    {MOV_B_Rm_R0Rn, 0, 0xF00F, 0x0004},
    {MOV_W_Rm_R0Rn, 0, 0xF00F, 0x0005},
    {MOV_L_Rm_R0Rn, 0, 0xF00F, 0x0006},
    {MOV_B_R0_DispRn, 0, 0xFF00, 0x8000},
    {MOV_W_R0_DispRn, 0, 0xFF00, 0x8100},
    {MOV_L_Rm_DispRn, 0, 0xF000, 0x1000},
    {MOV_B_R0_DispGbr, 0, 0xFF00, 0xC000},
    {MOV_W_R0_DispGbr, 0, 0xFF00, 0xC100},
    {MOV_L_R0_DispGbr, 0, 0xFF00, 0xC200},
    {MOV_Imm_Rn, 0, 0xF000, 0xE000},
    {MOV_W_DispPc_Rn, 0, 0xF000, 0x9000},
    {MOV_L_DispPc_Rn, 0, 0xF000, 0xD000},
    {MOVA_DispPc_R0, 0, 0xFF00, 0xC700},
    {MOVT_Rn, 0, 0xF0FF, 0x0029},
    {CLRT, 0, 0xFFFF, 0x0008},
    {SETT, 0, 0xFFFF, 0x0018},
    {EXTU_B_Rm_Rn, 0, 0xF00F, 0x600C},
    {EXTU_W_Rm_Rn, 0, 0xF00F, 0x600D},
    {EXTS_B_Rm_Rn, 0, 0xF00F, 0x600E},
    {EXTS_W_Rm_Rn, 0, 0xF00F, 0x600F},
    {SWAP_B_Rm_Rn, 0, 0xF00F, 0x6008},
    {SWAP_W_Rm_Rn, 0, 0xF00F, 0x6009},
    {XTRCT_Rm_Rn, 0, 0xF00F, 0x200D},
    {LDC_Rm_GBR, 0, 0xF0FF, 0x401E},
    {LDC_Rm_SR, 0, 0xF0FF, 0x400E},
    {LDC_Rm_VBR, 0, 0xF0FF, 0x402E},
    {LDS_Rm_MACH, 0, 0xF0FF, 0x400A},
    {LDS_Rm_MACL, 0, 0xF0FF, 0x401A},
    {LDS_Rm_PR, 0, 0xF0FF, 0x402A},
    {STC_GBR_Rn, 0, 0xF0FF, 0x0012},
    {STC_SR_Rn, 0, 0xF0FF, 0x0002},
    {STC_VBR_Rn, 0, 0xF0FF, 0x0022},
    {STS_MACH_Rn, 0, 0xF0FF, 0x000A},
    {STS_MACL_Rn, 0, 0xF0FF, 0x001A},
    {STS_PR_Rn, 0, 0xF0FF, 0x002A},
    {LDC_L_AtRmInc_GBR, 0, 0xF0FF, 0x4017},
    {LDC_L_AtRmInc_SR, 0, 0xF0FF, 0x4007},
    {LDC_L_AtRmInc_VBR, 0, 0xF0FF, 0x4027},
    {LDS_L_AtRmInc_MACH, 0, 0xF0FF, 0x4006},
    {LDS_L_AtRmInc_MACL, 0, 0xF0FF, 0x4016},
    {LDS_L_AtRmInc_PR, 0, 0xF0FF, 0x4026},
    {STC_L_GBR_AtDecRn, 0, 0xF0FF, 0x4013},
    {STC_L_SR_AtDecRn, 0, 0xF0FF, 0x4003},
    {STC_L_VBR_AtDecRn, 0, 0xF0FF, 0x4023},
    {STS_L_MACH_AtDecRn, 0, 0xF0FF, 0x4002},
    {STS_L_MACL_AtDecRn, 0, 0xF0FF, 0x4012},
    {STS_L_PR_AtDecRn, 0, 0xF0FF, 0x4022},
    {ADD_Rm_Rn, 0, 0xF00F, 0x300C},
    {ADD_Imm_Rn, 0, 0xF000, 0x7000},
    {ADDC_Rm_Rn, 0, 0xF00F, 0x300E},
    {ADDV_Rm_Rn, 0, 0xF00F, 0x300F},
    {AND_Rm_Rn, 0, 0xF00F, 0x2009},
    {AND_Imm_R0, 0, 0xFF00, 0xC900},
    {AND_B_Imm_R0Gbr, 0, 0xFF00, 0xCD00},
    {NEG_Rm_Rn, 0, 0xF00F, 0x600B},
    {NEGC_Rm_Rn, 0, 0xF00F, 0x600A},
    {NOT_Rm_Rn, 0, 0xF00F, 0x6007},
    {OR_Rm_Rn, 0, 0xF00F, 0x200B},
    {OR_Imm_R0, 0, 0xFF00, 0xCB00},
    {OR_B_Imm_R0Gbr, 0, 0xFF00, 0xCF00},
    {ROTCL_Rn, 0, 0xF0FF, 0x4024},
    {ROTCR_Rn, 0, 0xF0FF, 0x4025},
    {ROTL_Rn, 0, 0xF0FF, 0x4004},
    {ROTR_Rn, 0, 0xF0FF, 0x4005},
    {SHAL_Rn, 0, 0xF0FF, 0x4020},
    {SHAR_Rn, 0, 0xF0FF, 0x4021},
    {SHLL_Rn, 0, 0xF0FF, 0x4000},
    {SHLL2_Rn, 0, 0xF0FF, 0x4008},
    {SHLL8_Rn, 0, 0xF0FF, 0x4018},
    {SHLL16_Rn, 0, 0xF0FF, 0x4028},
    {SHLR_Rn, 0, 0xF0FF, 0x4001},
    {SHLR2_Rn, 0, 0xF0FF, 0x4009},
    {SHLR8_Rn, 0, 0xF0FF, 0x4019},
    {SHLR16_Rn, 0, 0xF0FF, 0x4029},
    {SUB_Rm_Rn, 0, 0xF00F, 0x3008},
    {SUBC_Rm_Rn, 0, 0xF00F, 0x300A},
    {SUBV_Rm_Rn, 0, 0xF00F, 0x300B},
    {XOR_Rm_Rn, 0, 0xF00F, 0x200A},
    {XOR_Imm_R0, 0, 0xFF00, 0xCA00},
    {XOR_B_Imm_R0Gbr, 0, 0xFF00, 0xCE00},
    {DT_Rn, 0, 0xF0FF, 0x4010},
    {CLRMAC, 0, 0xFFFF, 0x0028},
    {MAC_W_AtRmInc_AtRnInc, 0, 0xF00F, 0x400F},
    {MAC_L_AtRmInc_AtRnInc, 0, 0xF00F, 0x000F},
    {MUL_L_Rm_Rn, 0, 0xF00F, 0x0007},
    {MULS_W_Rm_Rn, 0, 0xF00F, 0x200F},
    {MULU_W_Rm_Rn, 0, 0xF00F, 0x200E},
    {DMULS_L_Rm_Rn, 0, 0xF00F, 0x300D},
    {DMULU_L_Rm_Rn, 0, 0xF00F, 0x3005},
    {DIV0S_Rm_Rn, 0, 0xF00F, 0x2007},
    {DIV0U, 0, 0xFFFF, 0x0019},
    {DIV1_Rm_Rn, 0, 0xF00F, 0x3004},
    {CMPEQ_Imm_R0, 0, 0xFF00, 0x8800},
    {CMPEQ_Rm_Rn, 0, 0xF00F, 0x3000},
    {CMPGE_Rm_Rn, 0, 0xF00F, 0x3003},
    {CMPGT_Rm_Rn, 0, 0xF00F, 0x3007},
    {CMPHI_Rm_Rn, 0, 0xF00F, 0x3006},
    {CMPHS_Rm_Rn, 0, 0xF00F, 0x3002},
    {CMPPL_Rn, 0, 0xF0FF, 0x4015},
    {CMPPZ_Rn, 0, 0xF0FF, 0x4011},
    {CMPSTR_Rm_Rn, 0, 0xF00F, 0x200C},
    {TAS_B_AtRn, 0, 0xF0FF, 0x401B},
    {TST_Rm_Rn, 0, 0xF00F, 0x2008},
    {TST_Imm_R0, 0, 0xFF00, 0xC800},
    {TST_B_Imm_R0Gbr, 0, 0xFF00, 0xCC00},
    {BF_disp, 0, 0xFF00, 0x8B00},
    {BFS_disp, 0, 0xFF00, 0x8F00},
    {BT_disp, 0, 0xFF00, 0x8900},
    {BTS_disp, 0, 0xFF00, 0x8D00},
    {BRA_disp, 0, 0xF000, 0xA000},
    {BRAF_Rm, 0, 0xF0FF, 0x0023},
    {BSR_disp, 0, 0xF000, 0xB000},
    {BSRF_Rm, 0, 0xF0FF, 0x0003},
    {JMP_AtRm, 0, 0xF0FF, 0x402B},
    {JSR_AtRm, 0, 0xF0FF, 0x400B},
    {TRAPA_Imm, 0, 0xFF00, 0xC300},
    {RTE, 0, 0xFFFF, 0x002B},
    {RTS, 0, 0xFFFF, 0x000B},
}};

constexpr std::array<uint8_t, 83> kCycleTable = {
    3, 3, 3, 1, 1, 1, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 3, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3,
    3, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 4, 1, 1, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    1, 4, 2,
};

constinit const std::array<OpPattern, kOpPatternCount> kOpPatterns = kPatternTable;
constinit const std::array<uint8_t, 83> kOpCycleTable = kCycleTable;

constinit const std::array<const char*, kOpKindCount> kOpMnemonics = {
    "NOP",
    "SLEEP",
    "MOV Rm,Rn",
    "MOV.B @Rm,Rn",
    "MOV.W @Rm,Rn",
    "MOV.L @Rm,Rn",
    "MOV.B @(R0,Rm),Rn",
    "MOV.W @(R0,Rm),Rn",
    "MOV.L @(R0,Rm),Rn",
    "MOV.B @(disp,Rm),R0",
    "MOV.W @(disp,Rm),R0",
    "MOV.L @(disp,Rm),Rn",
    "MOV.B @(disp,GBR),R0",
    "MOV.W @(disp,GBR),R0",
    "MOV.L @(disp,GBR),R0",
    "MOV.B Rm,@-Rn",
    "MOV.W Rm,@-Rn",
    "MOV.L Rm,@-Rn",
    "MOV.B @Rm+,Rn",
    "MOV.W @Rm+,Rn",
    "MOV.L @Rm+,Rn",
    "MOV.B Rm,@Rn",
    "MOV.W Rm,@Rn",
    "MOV.L Rm,@Rn",
    "MOV.B Rm,@(R0,Rn)",
    "MOV.W Rm,@(R0,Rn)",
    "MOV.L Rm,@(R0,Rn)",
    "MOV.B R0,@(disp,Rn)",
    "MOV.W R0,@(disp,Rn)",
    "MOV.L Rm,@(disp,Rn)",
    "MOV.B R0,@(disp,GBR)",
    "MOV.W R0,@(disp,GBR)",
    "MOV.L R0,@(disp,GBR)",
    "MOV #imm,Rn",
    "MOV.W @(disp,PC),Rn",
    "MOV.L @(disp,PC),Rn",
    "MOVA @(disp,PC),R0",
    "MOVT Rn",
    "CLRT",
    "SETT",
    "EXTU.B Rm,Rn",
    "EXTU.W Rm,Rn",
    "EXTS.B Rm,Rn",
    "EXTS.W Rm,Rn",
    "SWAP.B Rm,Rn",
    "SWAP.W Rm,Rn",
    "XTRCT Rm,Rn",
    "LDC Rm,GBR",
    "LDC Rm,SR",
    "LDC Rm,VBR",
    "LDS Rm,MACH",
    "LDS Rm,MACL",
    "LDS Rm,PR",
    "STC GBR,Rn",
    "STC SR,Rn",
    "STC VBR,Rn",
    "STS MACH,Rn",
    "STS MACL,Rn",
    "STS PR,Rn",
    "LDC.L @Rm+,GBR",
    "LDC.L @Rm+,SR",
    "LDC.L @Rm+,VBR",
    "LDS.L @Rm+,MACH",
    "LDS.L @Rm+,MACL",
    "LDS.L @Rm+,PR",
    "STC.L GBR,@-Rn",
    "STC.L SR,@-Rn",
    "STC.L VBR,@-Rn",
    "STS.L MACH,@-Rn",
    "STS.L MACL,@-Rn",
    "STS.L PR,@-Rn",
    "ADD Rm,Rn",
    "ADD #imm,Rn",
    "ADDC Rm,Rn",
    "ADDV Rm,Rn",
    "AND Rm,Rn",
    "AND #imm,R0",
    "AND.B #imm,@(R0,GBR)",
    "NEG Rm,Rn",
    "NEGC Rm,Rn",
    "NOT Rm,Rn",
    "OR Rm,Rn",
    "OR #imm,R0",
    "OR.B #imm,@(R0,GBR)",
    "ROTCL Rn",
    "ROTCR Rn",
    "ROTL Rn",
    "ROTR Rn",
    "SHAL Rn",
    "SHAR Rn",
    "SHLL Rn",
    "SHLL2 Rn",
    "SHLL8 Rn",
    "SHLL16 Rn",
    "SHLR Rn",
    "SHLR2 Rn",
    "SHLR8 Rn",
    "SHLR16 Rn",
    "SUB Rm,Rn",
    "SUBC Rm,Rn",
    "SUBV Rm,Rn",
    "XOR Rm,Rn",
    "XOR #imm,R0",
    "XOR.B #imm,@(R0,GBR)",
    "DT Rn",
    "CLRMAC",
    "MAC.W @Rm+,@Rn+",
    "MAC.L @Rm+,@Rn+",
    "MUL.L Rm,Rn",
    "MULS.W Rm,Rn",
    "MULU.W Rm,Rn",
    "DMULS.L Rm,Rn",
    "DMULU.L Rm,Rn",
    "DIV0S Rm,Rn",
    "DIV0U",
    "DIV1 Rm,Rn",
    "CMP/EQ #imm,R0",
    "CMP/EQ Rm,Rn",
    "CMP/GE Rm,Rn",
    "CMP/GT Rm,Rn",
    "CMP/HI Rm,Rn",
    "CMP/HS Rm,Rn",
    "CMP/PL Rn",
    "CMP/PZ Rn",
    "CMP/STR Rm,Rn",
    "TAS.B @Rn",
    "TST Rm,Rn",
    "TST #imm,R0",
    "TST.B #imm,@(R0,GBR)",
    "BF disp",
    "BF/S disp",
    "BT disp",
    "BT/S disp",
    "BRA disp",
    "BRAF Rm",
    "BSR disp",
    "BSRF Rm",
    "JMP @Rm",
    "JSR @Rm",
    "TRAPA #imm",
    "RTE",
    "RTS",
    "illegal",
};

namespace {

constexpr uint8_t KindCycles(Op kind) {
  return kind >= kOpCycleTableFirst && kind < ILLEGAL ? kCycleTable[kind - kOpCycleTableFirst] : 1;
}

// Fills every opcode each pattern covers by walking the pattern's free bits,
// patterns in table order so the first that fits decides (the table never has
// two that fit). Walking the free bits instead of testing all 65,536 opcodes
// against all patterns keeps this within the compiler's constexpr budget.
constexpr std::array<Op, 65536> BuildKinds() {
  std::array<Op, 65536> kinds{};
  kinds.fill(ILLEGAL);
  for (const OpPattern& pattern : kPatternTable) {
    const uint16_t free = static_cast<uint16_t>(~pattern.mask);
    uint16_t bits = free;
    while (true) {
      const uint16_t opcode = static_cast<uint16_t>(pattern.match | bits);
      if (kinds[opcode] == ILLEGAL)
        kinds[opcode] = pattern.kind;
      if (bits == 0)
        break;
      bits = static_cast<uint16_t>((bits - 1) & free);
    }
  }
  return kinds;
}

constexpr std::array<Op, 65536> kKinds = BuildKinds();

constexpr std::array<uint8_t, 65536> BuildCycles() {
  std::array<uint8_t, 65536> cycles{};
  for (uint32_t opcode = 0; opcode < 65536; ++opcode)
    cycles[opcode] = KindCycles(kKinds[opcode]);
  return cycles;
}

constexpr bool PatternsInOrder() {
  for (int i = 0; i < kOpPatternCount; ++i)
    if (kPatternTable[i].kind != i || kPatternTable[i].reserved != 0)
      return false;
  return true;
}
static_assert(PatternsInOrder(), "pattern i must describe kind i");

constexpr int CountIllegal() {
  int count = 0;
  for (Op kind : kKinds)
    count += kind == ILLEGAL;
  return count;
}
static_assert(CountIllegal() == 11784, "the patterns leave 11,784 opcodes undefined");

} // namespace

constinit const std::array<Op, 65536> g_opKinds = kKinds;
constinit const std::array<uint8_t, 65536> g_opCycles = BuildCycles();

} // namespace vantor::machine
