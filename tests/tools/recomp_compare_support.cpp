/*
 * Builds two machines from one start state, runs translated code on one and the interpreter on the
 * other, and reports where they end up different. A start function turns a seed into a Start, a
 * Side loads it into its own machine, and Counted runs code there before ExpectSameState compares
 * the pair. The memory pointers and code-map globals are shared by both sides, so a Side must be
 * installed before its code runs and must outlive that use.
 */
#include "tests/tools/recomp_compare_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "machine/sh2_decode.h"
#include "runtime/recomp.h"

namespace vantor {

uint8_t* g_ramHigh = nullptr;
uint8_t* g_ramLow = nullptr;
uint8_t* g_rom = nullptr;

std::vector<CallSeen> g_callsSeen;
std::function<bool(machine::SH2&, uint64_t, int, uint32_t)> g_callee;

bool Call(machine::SH2& cpu, uint64_t cycleLimit, int returnBlockIndex, uint32_t returnPc) {
  // Noted before the callee runs, because the callee may change pc, cycles and the exit fields.
  g_callsSeen.push_back({cycleLimit, returnBlockIndex, returnPc, cpu.pc, cpu.pr, cpu.cycles, cpu.loadedRegister,
                         cpu.interruptAcceptable, cpu.delaySlot});
  return g_callee ? g_callee(cpu, cycleLimit, returnBlockIndex, returnPc) : false;
}

} // namespace vantor

namespace recomp_compare {

namespace {

// Stops at the first differing byte, so one stray store gives one failure rather than thousands.
void ExpectSameMemory(const char* what, const uint8_t* a, const uint8_t* b, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) {
      ADD_FAILURE() << what << " differs first at offset 0x" << std::hex << i << ": translated 0x" << int{a[i]}
                    << ", interpreted 0x" << int{b[i]};
      return;
    }
  }
}

} // namespace

Start RandomStart(uint32_t seed) {
  std::mt19937 random(seed);
  Start start;
  for (uint32_t& value : start.r)
    value = random();
  // Equal registers and the edge values now and then, so that the
  // compares, tests and carries see both outcomes.
  static constexpr uint32_t kEdges[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00340000};
  // Seed 5 copies r[5] into all sixteen registers; seed 6 draws each from kEdges, which also
  // shifts the later draws for sr, macl, mach and pr.
  if (seed % 4 == 1)
    start.r.fill(start.r[seed % 16]);
  else if (seed % 4 == 2)
    for (uint32_t& value : start.r)
      value = kEdges[random() % std::size(kEdges)];
  // Keeps T, S, the four interrupt mask bits, Q and M.
  start.sr = random() & 0x3F3;
  start.macl = random();
  start.mach = random();
  start.pr = random();
  return start;
}

Start MemoryStart(uint32_t seed) {
  Start start = RandomStart(seed);
  // Always an even offset of 4, 6 or 8: seed 7 gives 4 + 2 * 1 = 6.
  start.r[0] = 4 + 2 * (seed % 3);
  start.r[1] = kHighData;
  start.r[2] = kLowData;
  start.r[3] = kRomData;
  start.r[4] = kVdp2Data;
  start.r[5] = kMirrorData;
  start.r[15] = kStack;
  return start;
}

Side::Side(const testing_support::GuestProgram& guest, const Start& start, uint32_t pc) {
  Machine& m = *machine;
  m.Reset(true);
  for (uint32_t i = 0; i < 0x100000; ++i) {
    // The shifted term keeps the pattern from repeating every 256 bytes: offset 0 holds 0, offset
    // 512 holds 1.
    m.ramHigh[i] = static_cast<uint8_t>(i * 37 ^ i >> 9);
    m.ramLow[i] = static_cast<uint8_t>(i * 11 ^ i >> 7);
  }
  for (uint32_t i = 0; i < 0x80000; ++i)
    m.rom[i] = static_cast<uint8_t>(i * 5 ^ 0x5A);
  for (size_t i = 0; i < m.vdp2Ram.size(); ++i)
    m.vdp2Ram[i] = static_cast<uint8_t>(i * 3 + 1);
  // Must follow the fills, which cover both work RAMs entirely and would overwrite the program.
  guest.PlaceIn(m);
  // One entry covers 64 bytes: 0x10000 / 64 marks entry 1024.
  codeMap[(kHighData & 0xFFFFF) / 64] = 1;

  SH2& cpu = m.master;
  for (int i = 0; i < 16; ++i)
    cpu.r[i] = start.r[i];
  cpu.pc = pc;
  cpu.sr = start.sr;
  cpu.pr = start.pr;
  cpu.macl = start.macl;
  cpu.mach = start.mach;
  cpu.gbr = 0x0600F000;
  cpu.vbr = 0x06000000;
  cpu.pendingLevel = start.pendingLevel;
  cpu.interruptPending = start.interruptPending;
  cpu.interruptAcceptable = start.interruptAcceptable;
  cpu.IPRA = start.IPRA;
  cpu.delaySlot = 0;
  cpu.delayTarget = 0x0BADBAD0;
  // ExpectSameState does not compare this field; tests check it on the translated side, where a
  // leftover 0xEE matches none of their expected values.
  cpu.loadedRegister = 0xEE;
  cpu.resumeBlock = 0;
  cpu.cycles = start.cycles;
  cpu.timerSync = 0;
}

void Side::Install() {
  vantor::g_ramHigh = machine->ramHigh;
  vantor::g_ramLow = machine->ramLow;
  vantor::g_rom = machine->rom;
  vantor::machine::g_codeBase = machine->ramHigh;
  vantor::machine::g_codeSize = 0x100000;
  vantor::machine::g_codeMap = codeMap.data();
}

void Side::Counted(const std::function<void()>& run) {
  Install();
  // These counters are global and run on across tests, so only the difference belongs to this run.
  const uint64_t epoch = vantor::machine::g_codeEpoch, activity = vantor::machine::g_activity;
  run();
  epochRaised = vantor::machine::g_codeEpoch - epoch;
  activityRaised = vantor::machine::g_activity - activity;
}

void ExpectSameState(Side& translated, Side& interpreted) {
  const SH2& t = translated.cpu();
  const SH2& i = interpreted.cpu();
  for (int reg = 0; reg < 16; ++reg)
    EXPECT_EQ(t.r[reg], i.r[reg]) << "R" << reg;
  EXPECT_EQ(t.pc, i.pc);
  EXPECT_EQ(t.pr, i.pr);
  EXPECT_EQ(t.gbr, i.gbr);
  EXPECT_EQ(t.vbr, i.vbr);
  EXPECT_EQ(t.macl, i.macl);
  EXPECT_EQ(t.mach, i.mach);
  EXPECT_EQ(t.sr, i.sr);
  EXPECT_EQ(t.interruptPending, i.interruptPending);
  EXPECT_EQ(t.interruptAcceptable, i.interruptAcceptable);
  EXPECT_EQ(t.delaySlot, i.delaySlot);
  EXPECT_EQ(t.delayTarget, i.delayTarget);
  EXPECT_EQ(t.cycles, i.cycles);
  EXPECT_EQ(t.resumeBlock, i.resumeBlock);
  EXPECT_EQ(t.pendingLevel, i.pendingLevel);
  EXPECT_EQ(t.DVCR, i.DVCR);
  EXPECT_EQ(t.FRC, i.FRC);
  EXPECT_EQ(translated.epochRaised, interpreted.epochRaised);
  // Fast-path loads count nothing, the interpreter's low-RAM loads do.
  if (translated.activityRaised != 0) {
    // One-way check: 0 translated against 5 interpreted passes, 1 against 0 fails.
    EXPECT_NE(interpreted.activityRaised, 0u);
  }
  ExpectSameMemory("high work RAM", translated.machine->ramHigh, interpreted.machine->ramHigh, 0x100000);
  ExpectSameMemory("low work RAM", translated.machine->ramLow, interpreted.machine->ramLow, 0x100000);
  ExpectSameMemory("VDP2 RAM", translated.machine->vdp2Ram.data(), interpreted.machine->vdp2Ram.data(),
                   interpreted.machine->vdp2Ram.size());
  ExpectSameMemory("cache array", t.cacheArray, i.cacheArray, sizeof t.cacheArray);
}

namespace {

// Other branches that land on the block's start, such as JMP or RTS, count as leaving.
bool LoopsWhenTaken(vantor::machine::Op kind) {
  using vantor::machine::Op;
  return kind == Op::BT_disp || kind == Op::BF_disp || kind == Op::BRA_disp || kind == Op::BTS_disp ||
         kind == Op::BFS_disp;
}

} // namespace

void InterpretBlock(SH2& cpu, const uint8_t* code, uint32_t start, uint32_t count, uint64_t limit) {
  for (;;) {
    bool again = false;
    for (uint32_t i = 0; i < count && !again; ++i) {
      // Read before stepping, since pc has moved on afterwards; the high byte comes first.
      const vantor::machine::Op kind = vantor::machine::g_opKinds[code[2 * i] << 8 | code[2 * i + 1]];
      cpu.cycles += cpu.RecompInterpretNext();
      // Set after a taken delayed branch, so the slot instruction runs before any exit is
      // considered.
      if (cpu.delaySlot) {
        cpu.cycles += cpu.RecompInterpretNext();
        if (cpu.pc != start || !LoopsWhenTaken(kind))
          return;
        again = true;
      } else if (cpu.interruptPending) {
        return;
      } else if (cpu.pc != start + 2 * (i + 1)) {
        if (cpu.pc != start || !LoopsWhenTaken(kind))
          return;
        again = true;
      }
    }
    if (!again)
      return;
    // Tested only after a whole pass, so a limit already reached still allows one. The resume
    // field is the block index plus one, leaving 0 for no resume.
    if (cpu.cycles >= limit || cpu.interruptPending) {
      cpu.resumeBlock = 1;
      return;
    }
  }
}

} // namespace recomp_compare
