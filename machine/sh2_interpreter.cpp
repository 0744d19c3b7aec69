// The interpreter's entry points: Execute dispatches one opcode to the
// handler of its kind (compiled in place from the instruction-group
// headers), RecompInterpretNext takes one step (an interrupt or an
// instruction), and Advance runs a processor up to a cycle target, handing
// each boundary to the runner first. Also the report of undefined opcodes
// and the call-graph recorder.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "machine/machine.h"
#include "machine/sh2_arith.h"
#include "machine/sh2_branch.h"
#include "machine/sh2_decode.h"
#include "machine/sh2_exec.h"
#include "machine/sh2_logic.h"
#include "machine/sh2_system.h"
#include "machine/sh2_transfer.h"

namespace vantor::machine {

bool g_callGraphOn = false;
int g_illegalReportsLeft = kIllegalReportBudget;

// The undefined opcodes.
void Illegal(SH2& cpu, uint32_t op, ExecStep& step);

namespace {

// Taking an interrupt costs as much as this many instruction cycles.
constexpr unsigned kInterruptCycles = 9;

constexpr std::array<OpHandler*, kOpKindCount> BuildHandlers() {
  std::array<OpHandler*, kOpKindCount> t{};
  std::array<bool, kOpKindCount> filled{};
  auto set = [&](Op kind, OpHandler* handler) {
    t[kind] = handler;
    filled[kind] = true;
  };
  set(NOP, Nop);
  set(SLEEP, Sleep);
  set(MOV_Rm_Rn, MovRegister);
  set(MOV_B_AtRm_Rn, LoadAtRm<1>);
  set(MOV_W_AtRm_Rn, LoadAtRm<2>);
  set(MOV_L_AtRm_Rn, LoadAtRm<4>);
  set(MOV_B_R0Rm_Rn, LoadIndexed<1>);
  set(MOV_W_R0Rm_Rn, LoadIndexed<2>);
  set(MOV_L_R0Rm_Rn, LoadIndexed<4>);
  set(MOV_B_DispRm_R0, LoadByteDisp);
  set(MOV_W_DispRm_R0, LoadWordDisp);
  set(MOV_L_DispRm_Rn, LoadLongDisp);
  set(MOV_B_DispGbr_R0, LoadGbr<1>);
  set(MOV_W_DispGbr_R0, LoadGbr<2>);
  set(MOV_L_DispGbr_R0, LoadGbr<4>);
  set(MOV_B_Rm_AtDecRn, StorePreDec<1>);
  set(MOV_W_Rm_AtDecRn, StorePreDec<2>);
  set(MOV_L_Rm_AtDecRn, StorePreDec<4>);
  set(MOV_B_AtRmInc_Rn, LoadPostInc<1>);
  set(MOV_W_AtRmInc_Rn, LoadPostInc<2>);
  set(MOV_L_AtRmInc_Rn, LoadPostInc<4>);
  set(MOV_B_Rm_AtRn, StoreAtRn<1>);
  set(MOV_W_Rm_AtRn, StoreAtRn<2>);
  set(MOV_L_Rm_AtRn, StoreAtRn<4>);
  set(MOV_B_Rm_R0Rn, StoreIndexed<1>);
  set(MOV_W_Rm_R0Rn, StoreIndexed<2>);
  set(MOV_L_Rm_R0Rn, StoreIndexed<4>);
  set(MOV_B_R0_DispRn, StoreByteDisp);
  set(MOV_W_R0_DispRn, StoreWordDisp);
  set(MOV_L_Rm_DispRn, StoreLongDisp);
  set(MOV_B_R0_DispGbr, StoreGbr<1>);
  set(MOV_W_R0_DispGbr, StoreGbr<2>);
  set(MOV_L_R0_DispGbr, StoreGbr<4>);
  set(MOV_Imm_Rn, MovImmediate);
  set(MOV_W_DispPc_Rn, LoadWordPc);
  set(MOV_L_DispPc_Rn, LoadLongPc);
  set(MOVA_DispPc_R0, Mova);
  set(MOVT_Rn, Movt);
  set(CLRT, Clrt);
  set(SETT, Sett);
  set(EXTU_B_Rm_Rn, ExtuByte);
  set(EXTU_W_Rm_Rn, ExtuWord);
  set(EXTS_B_Rm_Rn, ExtsByte);
  set(EXTS_W_Rm_Rn, ExtsWord);
  set(SWAP_B_Rm_Rn, SwapBytes);
  set(SWAP_W_Rm_Rn, SwapWords);
  set(XTRCT_Rm_Rn, Xtrct);
  set(LDC_Rm_GBR, LoadControl<&SH2::gbr>);
  set(LDC_Rm_SR, LoadSr);
  set(LDC_Rm_VBR, LoadControl<&SH2::vbr>);
  set(LDS_Rm_MACH, LoadControl<&SH2::mach>);
  set(LDS_Rm_MACL, LoadControl<&SH2::macl>);
  set(LDS_Rm_PR, LoadControl<&SH2::pr>);
  set(STC_GBR_Rn, StoreControl<&SH2::gbr>);
  set(STC_SR_Rn, StoreControl<&SH2::sr>);
  set(STC_VBR_Rn, StoreControl<&SH2::vbr>);
  set(STS_MACH_Rn, StoreControl<&SH2::mach>);
  set(STS_MACL_Rn, StoreControl<&SH2::macl>);
  set(STS_PR_Rn, StoreControl<&SH2::pr>);
  set(LDC_L_AtRmInc_GBR, LoadControlPostInc<&SH2::gbr>);
  set(LDC_L_AtRmInc_SR, LoadSrPostInc);
  set(LDC_L_AtRmInc_VBR, LoadControlPostInc<&SH2::vbr>);
  set(LDS_L_AtRmInc_MACH, LoadControlPostInc<&SH2::mach>);
  set(LDS_L_AtRmInc_MACL, LoadControlPostInc<&SH2::macl>);
  set(LDS_L_AtRmInc_PR, LoadControlPostInc<&SH2::pr>);
  set(STC_L_GBR_AtDecRn, StoreControlPreDec<&SH2::gbr>);
  set(STC_L_SR_AtDecRn, StoreControlPreDec<&SH2::sr>);
  set(STC_L_VBR_AtDecRn, StoreControlPreDec<&SH2::vbr>);
  set(STS_L_MACH_AtDecRn, StoreControlPreDec<&SH2::mach>);
  set(STS_L_MACL_AtDecRn, StoreControlPreDec<&SH2::macl>);
  set(STS_L_PR_AtDecRn, StoreControlPreDec<&SH2::pr>);
  set(ADD_Rm_Rn, Add);
  set(ADD_Imm_Rn, AddImmediate);
  set(ADDC_Rm_Rn, Addc);
  set(ADDV_Rm_Rn, Addv);
  set(AND_Rm_Rn, And);
  set(AND_Imm_R0, AndImmediate);
  set(AND_B_Imm_R0Gbr, AndByteGbr);
  set(NEG_Rm_Rn, Neg);
  set(NEGC_Rm_Rn, Negc);
  set(NOT_Rm_Rn, Not);
  set(OR_Rm_Rn, Or);
  set(OR_Imm_R0, OrImmediate);
  set(OR_B_Imm_R0Gbr, OrByteGbr);
  set(ROTCL_Rn, Rotcl);
  set(ROTCR_Rn, Rotcr);
  set(ROTL_Rn, Rotl);
  set(ROTR_Rn, Rotr);
  set(SHAL_Rn, Shal);
  set(SHAR_Rn, Shar);
  set(SHLL_Rn, Shal);
  set(SHLL2_Rn, ShiftLeft<2>);
  set(SHLL8_Rn, ShiftLeft<8>);
  set(SHLL16_Rn, ShiftLeft<16>);
  set(SHLR_Rn, Shlr);
  set(SHLR2_Rn, ShiftRight<2>);
  set(SHLR8_Rn, ShiftRight<8>);
  set(SHLR16_Rn, ShiftRight<16>);
  set(SUB_Rm_Rn, Sub);
  set(SUBC_Rm_Rn, Subc);
  set(SUBV_Rm_Rn, Subv);
  set(XOR_Rm_Rn, Xor);
  set(XOR_Imm_R0, XorImmediate);
  set(XOR_B_Imm_R0Gbr, XorByteGbr);
  set(DT_Rn, Dt);
  set(CLRMAC, Clrmac);
  set(MAC_W_AtRmInc_AtRnInc, MacWord);
  set(MAC_L_AtRmInc_AtRnInc, MacLong);
  set(MUL_L_Rm_Rn, MulLong);
  set(MULS_W_Rm_Rn, MulsWord);
  set(MULU_W_Rm_Rn, MuluWord);
  set(DMULS_L_Rm_Rn, DmulsLong);
  set(DMULU_L_Rm_Rn, DmuluLong);
  set(DIV0S_Rm_Rn, Div0s);
  set(DIV0U, Div0u);
  set(DIV1_Rm_Rn, Div1);
  set(CMPEQ_Imm_R0, CmpEqImmediate);
  set(CMPEQ_Rm_Rn, CmpEq);
  set(CMPGE_Rm_Rn, CmpGe);
  set(CMPGT_Rm_Rn, CmpGt);
  set(CMPHI_Rm_Rn, CmpHi);
  set(CMPHS_Rm_Rn, CmpHs);
  set(CMPPL_Rn, CmpPl);
  set(CMPPZ_Rn, CmpPz);
  set(CMPSTR_Rm_Rn, CmpStr);
  set(TAS_B_AtRn, Tas);
  set(TST_Rm_Rn, Tst);
  set(TST_Imm_R0, TstImmediate);
  set(TST_B_Imm_R0Gbr, TstByteGbr);
  set(BF_disp, Bf);
  set(BFS_disp, Bfs);
  set(BT_disp, Bt);
  set(BTS_disp, Bts);
  set(BRA_disp, Bra);
  set(BRAF_Rm, Braf);
  set(BSR_disp, Bsr);
  set(BSRF_Rm, Bsrf);
  set(JMP_AtRm, Jmp);
  set(JSR_AtRm, Jsr);
  set(TRAPA_Imm, Trapa);
  set(RTE, Rte);
  set(RTS, Rts);
  set(ILLEGAL, Illegal);
  // A kind left out stops the build here.
  for (bool done : filled)
    if (!done)
      throw "an instruction kind has no handler";
  return t;
}

constexpr std::array<OpHandler*, kOpKindCount> kHandlers = BuildHandlers();

// The fetch reads high work RAM directly and everything else from the bus;
// neither counts as a memory access.
inline uint16_t Fetch(const SH2& cpu, const uint8_t* ramHigh) {
  const uint32_t pc = cpu.pc;
  if (InHighRam(pc))
    return static_cast<uint16_t>(LoadBig<2>(ramHigh + (pc & 0xFFFFE)));
  return static_cast<uint16_t>(cpu.machine->BusRead16(pc & 0x07FFFFFE));
}

// Counts of interpreted subroutine calls, written out at exit when
// VANTOR_CALL_GRAPH names a file.
class CallGraph {
public:
  void Start(const char* path) {
    if (path == nullptr)
      return;
    g_callGraphOn = true;
    path_ = path;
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

void SetUpCallGraph(const MachineSwitches& switches) { g_callGraph.Start(switches.callGraph.Text()); }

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

namespace {

// One instruction of the given kind at pc: its handler, compiled in place,
// then pc moved on unless an exception entry has set it. A branch inside a
// slot has set a new pending target, but the slot still ends at the old one.
template <Op kind>
[[gnu::always_inline]] inline void ExecuteKind(SH2& cpu, uint16_t opcode) {
  const uint32_t pc = cpu.pc;
  const bool slot = cpu.delaySlot != 0;
  const uint32_t slotTarget = cpu.delayTarget;
  cpu.delaySlot = 0;
  ExecStep step{pc + 2, slot ? slotTarget + 2 : pc + 4, slot, false};
  kHandlers[kind](cpu, opcode, step);
  if (step.entered)
    return;
  cpu.pc = slot ? slotTarget : step.next;
}

inline void ExecuteOpcode(SH2& cpu, uint16_t opcode) {
  switch (g_opKinds[opcode]) {
#define VANTOR_SH2_EXECUTE(kind, ...) \
  case kind: ExecuteKind<kind>(cpu, opcode); break;
    VANTOR_SH2_KINDS(VANTOR_SH2_EXECUTE)
#undef VANTOR_SH2_EXECUTE
  }
}

// A pending interrupt that the instruction before lets in now. The flags
// are read one by one: that instruction has just stored them a byte at a
// time.
inline bool InterruptDue(const SH2& cpu) {
  return Flag(cpu.interruptPending) && Flag(cpu.interruptAcceptable) && !Flag(cpu.delaySlot);
}

// One interpreter step: a pending interrupt, or the instruction at pc; what
// it costs. ramHigh is the machine's high work RAM, which a caller that
// steps many times looks up once.
inline unsigned InterpretStep(SH2& cpu, const uint8_t* ramHigh) {
  if (InterruptDue(cpu)) {
    cpu.TakeInterrupt();
    return kInterruptCycles;
  }
  const uint16_t opcode = Fetch(cpu, ramHigh);
  cpu.interruptAcceptable = 1;
  ExecuteOpcode(cpu, opcode);
  return g_opCycles[opcode];
}

// Steps from cycle now until the target, a leave request or a SLEEP, as
// InterpretStep in a loop would, and returns the cycle reached. Every
// instruction kind ends in a dispatch of its own, so that the host predicts
// each kind's successors apart instead of all from one shared jump.
[[gnu::flatten]] uint64_t InterpretUntil(SH2& cpu, uint64_t now, uint64_t target, const uint8_t* ramHigh) {
  static void* const kKindLabels[kOpKindCount] = {
#define VANTOR_SH2_LABEL(kind, ...) &&run_##kind,
      VANTOR_SH2_KINDS(VANTOR_SH2_LABEL)
#undef VANTOR_SH2_LABEL
  };
  uint16_t opcode;
  unsigned cost;
#define VANTOR_SH2_DISPATCH                                  \
  do {                                                       \
    now += cost;                                             \
    cpu.cycles = now;                                        \
    if (now >= target || cpu.leaveRequest || cpu.sleeping)   \
      return now;                                            \
    if (InterruptDue(cpu)) {                                 \
      cpu.TakeInterrupt();                                   \
      cost = kInterruptCycles;                               \
      goto next;                                             \
    }                                                        \
    opcode = Fetch(cpu, ramHigh);                            \
    cpu.interruptAcceptable = 1;                             \
    cost = g_opCycles[opcode];                               \
    goto* kKindLabels[g_opKinds[opcode]];                    \
  } while (false)
  cost = 0;
next:
  VANTOR_SH2_DISPATCH;
#define VANTOR_SH2_RUN(kind, ...)         \
  run_##kind : ExecuteKind<kind>(cpu, opcode); \
  VANTOR_SH2_DISPATCH;
  VANTOR_SH2_KINDS(VANTOR_SH2_RUN)
#undef VANTOR_SH2_RUN
#undef VANTOR_SH2_DISPATCH
}

} // namespace

void SH2::Execute(uint16_t opcode) { ExecuteOpcode(*this, opcode); }

// The stepping functions have every handler compiled into them.
[[gnu::flatten]] unsigned SH2::RecompInterpretNext() { return InterpretStep(*this, machine->ramHigh); }

[[gnu::flatten]] uint64_t SH2::Advance(uint64_t target, uint64_t start) {
  cycles = start;
  timerSync = start;
  uint64_t now = start;
  const uint8_t* const ramHigh = machine->ramHigh;
  while (now < target) {
    if (leaveRequest) {
      leaveRequest = 0;
      RecalcInterrupts();
      break;
    }
    if (sleeping) {
      if (!interruptPending) {
        now = cycles = target;
        break;
      }
      pc += 2;
      sleeping = 0;
    }
    if (!runner) {
      // Nothing but instructions until the target, a leave request or a
      // SLEEP.
      now = InterpretUntil(*this, now, target, ramHigh);
      continue;
    }
    if (!Flag(delaySlot) && runner(*this, target, runnerContext)) {
      now = cycles;
      if (stopRequest) {
        stopRequest = 0;
        break;
      }
      continue;
    }
    now += InterpretStep(*this, ramHigh);
    cycles = now;
  }
  SyncTimer();
  return cycles;
}

void SH2::NoteCall(uint32_t site, uint32_t target) { g_callGraph.Note(master, site, target); }

} // namespace vantor::machine
