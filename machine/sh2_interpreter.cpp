// The interpreter's entry points: Execute dispatches one opcode to its
// instruction group through a table indexed by kind, RecompInterpretNext
// takes one step (an interrupt or an instruction), and Advance runs a
// processor up to a cycle target, handing each boundary to the runner
// first. Also the report of undefined opcodes and the call-graph recorder.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "machine/machine.h"
#include "machine/sh2_decode.h"
#include "machine/sh2_exec.h"

namespace vantor::machine {

bool g_callGraphOn = false;
int g_illegalReportsLeft = kIllegalReportBudget;

namespace {

// Taking an interrupt costs as much as this many instruction cycles.
constexpr unsigned kInterruptCycles = 9;

constexpr std::array<OpHandler*, kOpKindCount> BuildHandlers() {
  std::array<OpHandler*, kOpKindCount> t{};
  t[NOP] = Nop;
  t[SLEEP] = Sleep;
  t[MOV_Rm_Rn] = MovRegister;
  t[MOV_B_AtRm_Rn] = LoadAtRm<1>;
  t[MOV_W_AtRm_Rn] = LoadAtRm<2>;
  t[MOV_L_AtRm_Rn] = LoadAtRm<4>;
  t[MOV_B_R0Rm_Rn] = LoadIndexed<1>;
  t[MOV_W_R0Rm_Rn] = LoadIndexed<2>;
  t[MOV_L_R0Rm_Rn] = LoadIndexed<4>;
  t[MOV_B_DispRm_R0] = LoadByteDisp;
  t[MOV_W_DispRm_R0] = LoadWordDisp;
  t[MOV_L_DispRm_Rn] = LoadLongDisp;
  t[MOV_B_DispGbr_R0] = LoadGbr<1>;
  t[MOV_W_DispGbr_R0] = LoadGbr<2>;
  t[MOV_L_DispGbr_R0] = LoadGbr<4>;
  t[MOV_B_Rm_AtDecRn] = StorePreDec<1>;
  t[MOV_W_Rm_AtDecRn] = StorePreDec<2>;
  t[MOV_L_Rm_AtDecRn] = StorePreDec<4>;
  t[MOV_B_AtRmInc_Rn] = LoadPostInc<1>;
  t[MOV_W_AtRmInc_Rn] = LoadPostInc<2>;
  t[MOV_L_AtRmInc_Rn] = LoadPostInc<4>;
  t[MOV_B_Rm_AtRn] = StoreAtRn<1>;
  t[MOV_W_Rm_AtRn] = StoreAtRn<2>;
  t[MOV_L_Rm_AtRn] = StoreAtRn<4>;
  t[MOV_B_Rm_R0Rn] = StoreIndexed<1>;
  t[MOV_W_Rm_R0Rn] = StoreIndexed<2>;
  t[MOV_L_Rm_R0Rn] = StoreIndexed<4>;
  t[MOV_B_R0_DispRn] = StoreByteDisp;
  t[MOV_W_R0_DispRn] = StoreWordDisp;
  t[MOV_L_Rm_DispRn] = StoreLongDisp;
  t[MOV_B_R0_DispGbr] = StoreGbr<1>;
  t[MOV_W_R0_DispGbr] = StoreGbr<2>;
  t[MOV_L_R0_DispGbr] = StoreGbr<4>;
  t[MOV_Imm_Rn] = MovImmediate;
  t[MOV_W_DispPc_Rn] = LoadWordPc;
  t[MOV_L_DispPc_Rn] = LoadLongPc;
  t[MOVA_DispPc_R0] = Mova;
  t[MOVT_Rn] = Movt;
  t[CLRT] = Clrt;
  t[SETT] = Sett;
  t[EXTU_B_Rm_Rn] = ExtuByte;
  t[EXTU_W_Rm_Rn] = ExtuWord;
  t[EXTS_B_Rm_Rn] = ExtsByte;
  t[EXTS_W_Rm_Rn] = ExtsWord;
  t[SWAP_B_Rm_Rn] = SwapBytes;
  t[SWAP_W_Rm_Rn] = SwapWords;
  t[XTRCT_Rm_Rn] = Xtrct;
  t[LDC_Rm_GBR] = LoadControl<&SH2::gbr>;
  t[LDC_Rm_SR] = LoadSr;
  t[LDC_Rm_VBR] = LoadControl<&SH2::vbr>;
  t[LDS_Rm_MACH] = LoadControl<&SH2::mach>;
  t[LDS_Rm_MACL] = LoadControl<&SH2::macl>;
  t[LDS_Rm_PR] = LoadControl<&SH2::pr>;
  t[STC_GBR_Rn] = StoreControl<&SH2::gbr>;
  t[STC_SR_Rn] = StoreControl<&SH2::sr>;
  t[STC_VBR_Rn] = StoreControl<&SH2::vbr>;
  t[STS_MACH_Rn] = StoreControl<&SH2::mach>;
  t[STS_MACL_Rn] = StoreControl<&SH2::macl>;
  t[STS_PR_Rn] = StoreControl<&SH2::pr>;
  t[LDC_L_AtRmInc_GBR] = LoadControlPostInc<&SH2::gbr>;
  t[LDC_L_AtRmInc_SR] = LoadSrPostInc;
  t[LDC_L_AtRmInc_VBR] = LoadControlPostInc<&SH2::vbr>;
  t[LDS_L_AtRmInc_MACH] = LoadControlPostInc<&SH2::mach>;
  t[LDS_L_AtRmInc_MACL] = LoadControlPostInc<&SH2::macl>;
  t[LDS_L_AtRmInc_PR] = LoadControlPostInc<&SH2::pr>;
  t[STC_L_GBR_AtDecRn] = StoreControlPreDec<&SH2::gbr>;
  t[STC_L_SR_AtDecRn] = StoreControlPreDec<&SH2::sr>;
  t[STC_L_VBR_AtDecRn] = StoreControlPreDec<&SH2::vbr>;
  t[STS_L_MACH_AtDecRn] = StoreControlPreDec<&SH2::mach>;
  t[STS_L_MACL_AtDecRn] = StoreControlPreDec<&SH2::macl>;
  t[STS_L_PR_AtDecRn] = StoreControlPreDec<&SH2::pr>;
  t[ADD_Rm_Rn] = Add;
  t[ADD_Imm_Rn] = AddImmediate;
  t[ADDC_Rm_Rn] = Addc;
  t[ADDV_Rm_Rn] = Addv;
  t[AND_Rm_Rn] = And;
  t[AND_Imm_R0] = AndImmediate;
  t[AND_B_Imm_R0Gbr] = AndByteGbr;
  t[NEG_Rm_Rn] = Neg;
  t[NEGC_Rm_Rn] = Negc;
  t[NOT_Rm_Rn] = Not;
  t[OR_Rm_Rn] = Or;
  t[OR_Imm_R0] = OrImmediate;
  t[OR_B_Imm_R0Gbr] = OrByteGbr;
  t[ROTCL_Rn] = Rotcl;
  t[ROTCR_Rn] = Rotcr;
  t[ROTL_Rn] = Rotl;
  t[ROTR_Rn] = Rotr;
  t[SHAL_Rn] = Shal;
  t[SHAR_Rn] = Shar;
  t[SHLL_Rn] = Shal;
  t[SHLL2_Rn] = ShiftLeft<2>;
  t[SHLL8_Rn] = ShiftLeft<8>;
  t[SHLL16_Rn] = ShiftLeft<16>;
  t[SHLR_Rn] = Shlr;
  t[SHLR2_Rn] = ShiftRight<2>;
  t[SHLR8_Rn] = ShiftRight<8>;
  t[SHLR16_Rn] = ShiftRight<16>;
  t[SUB_Rm_Rn] = Sub;
  t[SUBC_Rm_Rn] = Subc;
  t[SUBV_Rm_Rn] = Subv;
  t[XOR_Rm_Rn] = Xor;
  t[XOR_Imm_R0] = XorImmediate;
  t[XOR_B_Imm_R0Gbr] = XorByteGbr;
  t[DT_Rn] = Dt;
  t[CLRMAC] = Clrmac;
  t[MAC_W_AtRmInc_AtRnInc] = MacWord;
  t[MAC_L_AtRmInc_AtRnInc] = MacLong;
  t[MUL_L_Rm_Rn] = MulLong;
  t[MULS_W_Rm_Rn] = MulsWord;
  t[MULU_W_Rm_Rn] = MuluWord;
  t[DMULS_L_Rm_Rn] = DmulsLong;
  t[DMULU_L_Rm_Rn] = DmuluLong;
  t[DIV0S_Rm_Rn] = Div0s;
  t[DIV0U] = Div0u;
  t[DIV1_Rm_Rn] = Div1;
  t[CMPEQ_Imm_R0] = CmpEqImmediate;
  t[CMPEQ_Rm_Rn] = CmpEq;
  t[CMPGE_Rm_Rn] = CmpGe;
  t[CMPGT_Rm_Rn] = CmpGt;
  t[CMPHI_Rm_Rn] = CmpHi;
  t[CMPHS_Rm_Rn] = CmpHs;
  t[CMPPL_Rn] = CmpPl;
  t[CMPPZ_Rn] = CmpPz;
  t[CMPSTR_Rm_Rn] = CmpStr;
  t[TAS_B_AtRn] = Tas;
  t[TST_Rm_Rn] = Tst;
  t[TST_Imm_R0] = TstImmediate;
  t[TST_B_Imm_R0Gbr] = TstByteGbr;
  t[BF_disp] = Bf;
  t[BFS_disp] = Bfs;
  t[BT_disp] = Bt;
  t[BTS_disp] = Bts;
  t[BRA_disp] = Bra;
  t[BRAF_Rm] = Braf;
  t[BSR_disp] = Bsr;
  t[BSRF_Rm] = Bsrf;
  t[JMP_AtRm] = Jmp;
  t[JSR_AtRm] = Jsr;
  t[TRAPA_Imm] = Trapa;
  t[RTE] = Rte;
  t[RTS] = Rts;
  t[ILLEGAL] = Illegal;
  return t;
}

constexpr std::array<OpHandler*, kOpKindCount> kHandlers = BuildHandlers();

constexpr bool EveryKindHandled() {
  for (OpHandler* handler : kHandlers)
    if (handler == nullptr)
      return false;
  return true;
}
static_assert(EveryKindHandled());

// The fetch reads high work RAM directly and everything else from the bus;
// neither counts as a memory access.
inline uint16_t Fetch(const SH2& cpu) {
  if ((cpu.pc & 0xC6000000) == 0x06000000) {
    const uint8_t* p = cpu.machine->ramHigh + (cpu.pc & 0xFFFFE);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  return static_cast<uint16_t>(cpu.machine->BusRead16(cpu.pc & 0x07FFFFFE));
}

// Counts of interpreted subroutine calls, written out at exit when
// VANTOR_CALL_GRAPH names a file.
class CallGraph {
public:
  CallGraph() {
    if (const char* value = std::getenv("VANTOR_CALL_GRAPH")) {
      path_ = value;
      g_callGraphOn = true;
    }
  }

  ~CallGraph() {
    if (!g_callGraphOn)
      return;
    if (std::FILE* out = std::fopen(path_.c_str(), "w")) {
      for (const auto& [edge, count] : counts_)
        std::fprintf(out, "%c %08X %08X %llu\n", edge.first >> 32 ? 'M' : 'S',
                     static_cast<unsigned>(edge.first), edge.second,
                     static_cast<unsigned long long>(count));
      std::fclose(out);
    }
  }

  void Note(bool master, uint32_t site, uint32_t target) {
    const uint64_t key = uint64_t{master} << 32 | site;
    ++counts_[{key, target}];
  }

private:
  std::string path_;
  std::map<std::pair<uint64_t, uint32_t>, uint64_t> counts_;
};

CallGraph g_callGraph;

} // namespace

void Illegal(SH2& cpu, uint32_t op, ExecStep& step) {
  if (g_illegalReportsLeft > 0) {
    --g_illegalReportsLeft;
    std::fprintf(stderr, "%s CPU: illegal instruction %04X at %08X\n",
                 cpu.master ? "master" : "slave", op, cpu.pc);
  }
  // The return address is the instruction itself; a pending branch is dropped.
  cpu.EnterException(step.slot ? 6 : 4, cpu.pc);
  step.entered = true;
}

void SH2::Execute(uint16_t opcode) {
  const bool slot = delaySlot != 0;
  const uint32_t slotTarget = delayTarget;
  delaySlot = 0;
  ExecStep step{pc + 2, slot ? slotTarget + 2 : pc + 4, slot, false};
  kHandlers[g_opKinds[opcode]](*this, opcode, step);
  if (step.entered)
    return;
  // A branch inside a slot has set a new pending target, but the slot
  // still ends at the old one.
  pc = slot ? slotTarget : step.next;
}

unsigned SH2::RecompInterpretNext() {
  if (interruptPending && interruptAcceptable && !delaySlot) {
    TakeInterrupt();
    return kInterruptCycles;
  }
  const uint16_t opcode = Fetch(*this);
  interruptAcceptable = 1;
  Execute(opcode);
  return g_opCycles[opcode];
}

uint64_t SH2::Advance(uint64_t target, uint64_t start) {
  cycles = start;
  timerSync = start;
  while (cycles < target) {
    if (leaveRequest) {
      leaveRequest = 0;
      RecalcInterrupts();
      break;
    }
    if (sleeping) {
      if (!interruptPending) {
        cycles = target;
        break;
      }
      pc += 2;
      sleeping = 0;
    }
    if (runner && !delaySlot) {
      if (runner(*this, target, runnerContext)) {
        if (stopRequest) {
          stopRequest = 0;
          break;
        }
        continue;
      }
    }
    cycles += RecompInterpretNext();
  }
  SyncTimer();
  return cycles;
}

void SH2::NoteCall(uint32_t site, uint32_t target) { g_callGraph.Note(master, site, target); }

} // namespace vantor::machine
