// Dispatcher test set: hand-written translations of the routines of the
// guest program dispatch_calls, in the form the translator emits: the
// functions caller (which calls leaf), looper (which calls spin) and spin
// (a loop in its block 1), and the blocks leaf and done (a loop on itself).
// They keep the registers in the record, charge the interpreter's cycle
// counts, stop at backward edges once the limit is reached and make guest
// calls through vantor::Call.

#include "generated/blocks.h"
#include "machine/sh2.h"
#include "machine/sh2_decode.h"
#include "runtime/recomp.h"

namespace vantor {

namespace {

using machine::SH2;

constexpr uint16_t kStsPr = 0x4F22;  // sts.l pr,@-r15
constexpr uint16_t kLdsPr = 0x4F26;  // lds.l @r15+,pr
constexpr uint16_t kNop = 0x0009;
constexpr uint16_t kRts = 0x000B;
constexpr uint16_t kAddR0R8 = 0x380C;
constexpr uint16_t kMovR8R0 = 0x6083;
constexpr uint16_t kMovR4R0 = 0x6043;
constexpr uint16_t kAddR0R0 = 0x300C;
constexpr uint16_t kMovImm5R4 = 0xE405;
constexpr uint16_t kMovImm100R1 = 0xE164;
constexpr uint16_t kMovR2R0 = 0x6023;
constexpr uint16_t kMovImm0R2 = 0xE200;
constexpr uint16_t kAddImm1R2 = 0x7201;
constexpr uint16_t kDtR1 = 0x4110;
constexpr uint16_t kBraDone = 0xAFFE;  // bra to itself
constexpr uint16_t kBsrLeaf = 0xB07C;  // from 0x06004204 to 0x06004300
constexpr uint16_t kBsrSpin = 0xB07C;  // from 0x06004404 to 0x06004500
constexpr uint16_t kBfSpinLoop = 0x8BFC; // from 0x06004506 to 0x06004502

uint64_t Cost(uint16_t opcode) { return machine::g_opCycles[opcode]; }

// The delayed-branch epilogue and the exit that follows it.
void Leave(SH2& cpu, uint32_t target, uint64_t cycles, uint8_t loaded = 0xFF) {
  cpu.pc = target;
  cpu.delayTarget = target;
  cpu.delaySlot = 0;
  cpu.interruptPending = cpu.pendingLevel > ((cpu.sr >> 4) & 15) ? 1 : 0;
  cpu.loadedRegister = loaded;
  cpu.cycles = cycles;
}

// The interrupt exit after an access at the instruction before next.
bool InterruptExit(SH2& cpu, uint32_t next, uint64_t cycles, uint8_t loaded) {
  if (!cpu.interruptPending)
    return false;
  cpu.pc = next;
  cpu.cycles = cycles;
  cpu.loadedRegister = loaded;
  cpu.interruptAcceptable = 0;
  return true;
}

// sts.l pr,@-r15 at base + at.
bool PushPr(SH2& cpu, uint32_t base, uint32_t at, uint64_t& cycles) {
  cpu.cycles = cycles;
  cpu.interruptAcceptable = 1;
  cpu.r[15] -= 4;
  cpu.Write32(cpu.r[15], cpu.pr);
  cycles += Cost(kStsPr);
  cpu.interruptAcceptable = 0;
  return InterruptExit(cpu, base + at + 2, cycles, 0xFF);
}

// lds.l @r15+,pr at base + at.
bool PopPr(SH2& cpu, uint32_t base, uint32_t at, uint64_t& cycles) {
  cpu.cycles = cycles;
  cpu.interruptAcceptable = 1;
  const uint32_t value = cpu.Read32(cpu.r[15]);
  cpu.r[15] += 4;
  cpu.pr = value;
  cycles += Cost(kLdsPr);
  cpu.interruptAcceptable = 0;
  return InterruptExit(cpu, base + at + 2, cycles, 16);
}

// rts; nop at the end of a block.
void Return(SH2& cpu, uint64_t cycles) {
  cpu.interruptAcceptable = 1;
  Leave(cpu, cpu.pr, cycles + Cost(kRts) + Cost(kNop));
}

constexpr int32_t kCallerAt[] = {0, 8};
constexpr int32_t kLooperAt[] = {0, 8};
constexpr int32_t kSpinAt[] = {0, 2};

} // namespace

template <>
struct BlockSet<0> {
  // leaf: mov r4,r0; add r0,r0; rts; nop
  static void n06004300_0(SH2& cpu, uint64_t, uint32_t) {
    uint64_t cycles = cpu.cycles;
    cpu.r[0] = cpu.r[4];
    cpu.r[0] += cpu.r[0];
    cycles += Cost(kMovR4R0) + Cost(kAddR0R0);
    Return(cpu, cycles);
  }

  // done: bra done; nop
  static void n06004180_1(SH2& cpu, uint64_t cycleLimit, uint32_t) {
    const uint32_t base = cpu.pc;
    uint64_t cycles = cpu.cycles;
    for (;;) {
      cycles += Cost(kBraDone) + Cost(kNop);
      cpu.interruptAcceptable = 1;
      Leave(cpu, base, cycles);
      if (cycles < cycleLimit && !cpu.interruptPending)
        continue;
      cpu.resumeBlock = 1;
      return;
    }
  }

  // caller: sts.l pr,@-r15; mov #5,r4; bsr leaf; nop
  //   block 1: add r0,r8; mov r8,r0; lds.l @r15+,pr; rts; nop
  static void f06004200_0(SH2& cpu, uint64_t cycleLimit, uint32_t startIndex) {
    const uint32_t base = cpu.pc - static_cast<uint32_t>(kCallerAt[startIndex]);
    uint64_t cycles = cpu.cycles;
    if (startIndex == 1)
      goto block1;
    if (PushPr(cpu, base, 0, cycles))
      return;
    cpu.r[4] = 5;
    cycles += Cost(kMovImm5R4);
    cpu.pr = base + 8;
    cycles += Cost(kBsrLeaf) + Cost(kNop);
    cpu.interruptAcceptable = 1;
    Leave(cpu, base + 0x100, cycles);
    if (!Call(cpu, cycleLimit, 1, base + 8))
      return;
    cycles = cpu.cycles;
  block1:
    cpu.r[8] += cpu.r[0];
    cpu.r[0] = cpu.r[8];
    cycles += Cost(kAddR0R8) + Cost(kMovR8R0);
    if (PopPr(cpu, base, 12, cycles))
      return;
    Return(cpu, cycles);
  }

  // looper: sts.l pr,@-r15; mov #100,r1; bsr spin; nop
  //   block 1: mov r2,r0; lds.l @r15+,pr; rts; nop
  static void f06004400_1(SH2& cpu, uint64_t cycleLimit, uint32_t startIndex) {
    const uint32_t base = cpu.pc - static_cast<uint32_t>(kLooperAt[startIndex]);
    uint64_t cycles = cpu.cycles;
    if (startIndex == 1)
      goto block1;
    if (PushPr(cpu, base, 0, cycles))
      return;
    cpu.r[1] = 100;
    cycles += Cost(kMovImm100R1);
    cpu.pr = base + 8;
    cycles += Cost(kBsrSpin) + Cost(kNop);
    cpu.interruptAcceptable = 1;
    Leave(cpu, base + 0x100, cycles);
    if (!Call(cpu, cycleLimit, 1, base + 8))
      return;
    cycles = cpu.cycles;
  block1:
    cpu.r[0] = cpu.r[2];
    cycles += Cost(kMovR2R0);
    if (PopPr(cpu, base, 10, cycles))
      return;
    Return(cpu, cycles);
  }

  // spin: mov #0,r2, then block 1 at +2: add #1,r2; dt r1; bf block 1; rts; nop
  static void f06004500_2(SH2& cpu, uint64_t cycleLimit, uint32_t startIndex) {
    const uint32_t base = cpu.pc - static_cast<uint32_t>(kSpinAt[startIndex]);
    uint64_t cycles = cpu.cycles;
    if (startIndex == 1)
      goto block1;
    // Block 0 holds the loop body too; its BF into block 1 is a forward edge.
    cpu.r[2] = 0;
    cycles += Cost(kMovImm0R2);
    cpu.r[2] += 1;
    cpu.r[1] -= 1;
    cpu.sr = (cpu.sr & ~1u) | (cpu.r[1] == 0 ? 1u : 0u);
    cycles += Cost(kAddImm1R2) + Cost(kDtR1) + Cost(kBfSpinLoop);
    if (!(cpu.sr & 1)) {
      cpu.loadedRegister = 0xFF;
      if (cpu.interruptPending) {
        cpu.pc = base + 2;
        cpu.cycles = cycles;
        cpu.resumeBlock = 2;
        return;
      }
      goto block1;
    }
    Return(cpu, cycles);
    return;
  block1:
    for (;;) {
      cpu.r[2] += 1;
      cpu.r[1] -= 1;
      cpu.sr = (cpu.sr & ~1u) | (cpu.r[1] == 0 ? 1u : 0u);
      cycles += Cost(kAddImm1R2) + Cost(kDtR1) + Cost(kBfSpinLoop);
      if (cpu.sr & 1)
        break;
      // Backward edge to block 1's own start.
      cpu.loadedRegister = 0xFF;
      if (cycles < cycleLimit && !cpu.interruptPending)
        continue;
      cpu.pc = base + 2;
      cpu.cycles = cycles;
      cpu.resumeBlock = 2;
      return;
    }
    Return(cpu, cycles);
  }
};

namespace {
#define OP(x) static_cast<uint8_t>((x) >> 8), static_cast<uint8_t>((x) & 0xFF)
const uint8_t code_leaf[] = {OP(kMovR4R0), OP(kAddR0R0), OP(kRts), OP(kNop)};
const uint8_t code_done[] = {OP(kBraDone), OP(kNop)};
const uint8_t code_caller_0[] = {OP(kStsPr), OP(kMovImm5R4), OP(kBsrLeaf), OP(kNop)};
const uint8_t code_caller_1[] = {OP(kAddR0R8), OP(kMovR8R0), OP(kLdsPr), OP(kRts), OP(kNop)};
const uint8_t code_looper_0[] = {OP(kStsPr), OP(kMovImm100R1), OP(kBsrSpin), OP(kNop)};
const uint8_t code_looper_1[] = {OP(kMovR2R0), OP(kLdsPr), OP(kRts), OP(kNop)};
const uint8_t code_spin_0[] = {OP(kMovImm0R2), OP(kAddImm1R2), OP(kDtR1), OP(kBfSpinLoop), OP(kRts), OP(kNop)};
const uint8_t code_spin_1[] = {OP(kAddImm1R2), OP(kDtR1), OP(kBfSpinLoop), OP(kRts), OP(kNop)};
#undef OP

const FunctionBlock fblocks_caller[] = {
    {kCallerAt[0], sizeof code_caller_0, code_caller_0},
    {kCallerAt[1], sizeof code_caller_1, code_caller_1},
};
const FunctionBlock fblocks_looper[] = {
    {kLooperAt[0], sizeof code_looper_0, code_looper_0},
    {kLooperAt[1], sizeof code_looper_1, code_looper_1},
};
const FunctionBlock fblocks_spin[] = {
    {kSpinAt[0], sizeof code_spin_0, code_spin_0},
    {kSpinAt[1], sizeof code_spin_1, code_spin_1},
};
} // namespace

extern const BlockRecord g_blocks_0[] = {
    {0x06004300, 4, code_leaf, nullptr, BlockSet<0>::n06004300_0},
    {0x06004180, 2, code_done, nullptr, BlockSet<0>::n06004180_1},
};
extern const size_t g_blocks_0_count = sizeof g_blocks_0 / sizeof g_blocks_0[0];

extern const FunctionRecord g_functions_0[] = {
    {0x06004200, BlockSet<0>::f06004200_0, fblocks_caller, 2},
    {0x06004400, BlockSet<0>::f06004400_1, fblocks_looper, 2},
    {0x06004500, BlockSet<0>::f06004500_2, fblocks_spin, 2},
};
extern const size_t g_functions_0_count = sizeof g_functions_0 / sizeof g_functions_0[0];

} // namespace vantor
