// Translated functions against the interpreter: each function of the test
// guests runs natively on one machine and through the interpreter on
// another, from the same state and from each of its blocks; the
// interpreter side stops where a function must stop (edges out of time or
// with an interrupt pending, exits, calls that do not come back). The full
// state, memory and the guest calls made must agree.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generated/blocks.h"
#include "machine/sh2_decode.h"
#include "support/guest.h"
#include "runtime/recomp.h"
#include "tests/tools/recomp_compare_support.h"

namespace {

using vantor::machine::Op;
using namespace recomp_compare;

const testing_support::GuestProgram& Edges() {
  static const testing_support::GuestProgram guest = testing_support::LoadGuest("recomp_func_edges");
  return guest;
}

const testing_support::GuestProgram& Calls() {
  static const testing_support::GuestProgram guest = testing_support::LoadGuest("recomp_func_calls");
  return guest;
}

const vantor::FunctionRecord* FindFunction(uint32_t address) {
  for (size_t row = 0; row < vantor::g_blockTableCount; ++row) {
    const vantor::BlockTable& table = vantor::g_blockTables[row];
    for (size_t i = 0; i < table.functionCount; ++i)
      if (table.functions[i].address == address)
        return &table.functions[i];
  }
  return nullptr;
}

uint32_t BlockAddress(const vantor::FunctionRecord& function, uint32_t k) {
  return function.address + static_cast<uint32_t>(function.blocks[k].offset);
}

// Index of the function's block that starts at address, or -1.
int BlockAt(const vantor::FunctionRecord& function, uint32_t address) {
  for (uint32_t k = 0; k < function.blockCount; ++k)
    if (BlockAddress(function, k) == address)
      return static_cast<int>(k);
  return -1;
}

bool IsEdgeKind(Op kind) {
  return kind == Op::BT_disp || kind == Op::BF_disp || kind == Op::BTS_disp || kind == Op::BFS_disp ||
         kind == Op::BRA_disp;
}

// The interpreter over a function from block start: it goes on where the
// function continues natively and stops where the function returns.
void InterpretFunction(SH2& cpu, const vantor::FunctionRecord& function, uint32_t start, uint64_t limit) {
  uint32_t k = start, i = 0;
  // Going to block target: backward only with time left, either way only
  // with nothing pending; else stop there with the resume index.
  auto edge = [&](int target) {
    const bool backward = function.blocks[target].offset <= function.blocks[k].offset;
    if ((backward && cpu.cycles >= limit) || cpu.interruptPending) {
      cpu.resumeBlock = static_cast<uint32_t>(target) + 1;
      return false;
    }
    k = static_cast<uint32_t>(target);
    i = 0;
    return true;
  };
  for (;;) {
    const vantor::FunctionBlock& block = function.blocks[k];
    const uint32_t address = BlockAddress(function, k) + 2 * i;
    const Op kind = vantor::machine::g_opKinds[block.code[2 * i] << 8 | block.code[2 * i + 1]];
    cpu.cycles += cpu.RecompInterpretNext();
    const bool taken = cpu.delaySlot != 0;
    if (taken)
      cpu.cycles += cpu.RecompInterpretNext();
    if (kind == Op::BSR_disp || kind == Op::JSR_AtRm) {
      const int back = BlockAt(function, address + 4);
      if (!vantor::Call(cpu, limit, back, address + 4) || back < 0)
        return;
      k = static_cast<uint32_t>(back);
      i = 0;
      continue;
    }
    const uint32_t next = address + (taken ? 4 : 2);
    if (taken || cpu.pc != next) {
      const int target = IsEdgeKind(kind) ? BlockAt(function, cpu.pc) : -1;
      if (target < 0 || !edge(target))
        return;
      continue;
    }
    if (cpu.interruptPending)
      return;
    i = (next - BlockAddress(function, k)) / 2;
    if (i == block.byteLength / 2u) {
      const int target = BlockAt(function, next);
      if (target < 0 || !edge(target))
        return;
    }
  }
}

// A callee that the interpreter runs until it is back at the return
// address with the stack as the call left it; true when it came back in
// time with nothing pending.
bool InterpretCallee(SH2& cpu, uint64_t limit, int, uint32_t returnPc) {
  const uint32_t stack = cpu.r[15];
  auto back = [&] { return cpu.pc == returnPc && cpu.r[15] == stack && !cpu.delaySlot; };
  for (int steps = 0; steps < 100000 && !back(); ++steps) {
    if (!cpu.delaySlot && (cpu.interruptPending || cpu.cycles >= limit))
      break;
    cpu.cycles += cpu.RecompInterpretNext();
  }
  return back() && !cpu.interruptPending && cpu.cycles < limit;
}

// A callee that takes 100 cycles and comes straight back.
bool HundredCycleCallee(SH2& cpu, uint64_t, int, uint32_t returnPc) {
  cpu.pc = returnPc;
  cpu.cycles += 100;
  return true;
}

class RecompFunction : public testing::Test {
protected:
  void TearDown() override {
    vantor::g_callee = nullptr;
    vantor::g_callsSeen.clear();
  }
};

using Prepare = std::function<void(Machine&)>;

struct Outcome {
  std::unique_ptr<Side> side;
  std::vector<vantor::CallSeen> calls;
};

// Runs the function at label from block start both ways and compares
// everything; returns the translated side.
Outcome Compare(const testing_support::GuestProgram& guest, const std::string& label, const Start& start,
            uint32_t startIndex = 0, const Prepare& prepare = nullptr) {
  SCOPED_TRACE(label + " from block " + std::to_string(startIndex));
  const vantor::FunctionRecord* function = FindFunction(guest.Symbol(label));
  if (!function || startIndex >= function->blockCount) {
    ADD_FAILURE() << "no translated function with block " << startIndex << " at " << label;
    return {};
  }
  const uint32_t pc = BlockAddress(*function, startIndex);
  Outcome translated{std::make_unique<Side>(guest, start, pc), {}};
  Side interpreted(guest, start, pc);
  if (prepare) {
    prepare(*translated.side->machine);
    prepare(*interpreted.machine);
  }
  vantor::g_callsSeen.clear();
  translated.side->Counted([&] { function->native(translated.side->cpu(), start.cycleLimit, startIndex); });
  translated.calls = vantor::g_callsSeen;
  vantor::g_callsSeen.clear();
  interpreted.Counted([&] { InterpretFunction(interpreted.cpu(), *function, startIndex, start.cycleLimit); });
  ExpectSameState(*translated.side, interpreted);
  EXPECT_EQ(translated.calls.size(), vantor::g_callsSeen.size());
  for (size_t c = 0; c < std::min(translated.calls.size(), vantor::g_callsSeen.size()); ++c) {
    const vantor::CallSeen& t = translated.calls[c];
    const vantor::CallSeen& i = vantor::g_callsSeen[c];
    SCOPED_TRACE("call " + std::to_string(c));
    EXPECT_EQ(t.cycleLimit, i.cycleLimit);
    EXPECT_EQ(t.returnBlockIndex, i.returnBlockIndex);
    EXPECT_EQ(t.returnPc, i.returnPc);
    EXPECT_EQ(t.pc, i.pc);
    EXPECT_EQ(t.pr, i.pr);
    EXPECT_EQ(t.cycles, i.cycles);
    EXPECT_EQ(t.delaySlot, 0);
  }
  return translated;
}

// Loop counts small enough to run out without a limit.
Start LoopStart(uint32_t seed) {
  Start start = RandomStart(seed);
  start.r[4] = 1 + seed % 9;
  start.r[15] = kStack;
  start.r[9] = kHighData + 0x100;
  return start;
}

// Limits from already reached to none: edges stop or go on.
constexpr uint64_t kLimitsAfterStart[] = {0, 9, 40, kNoLimit};

void CompareFromEveryBlock(const testing_support::GuestProgram& guest, const std::string& label,
                           const std::function<void(Start&)>& adjust = nullptr) {
  const vantor::FunctionRecord* function = FindFunction(guest.Symbol(label));
  ASSERT_NE(function, nullptr) << label;
  for (uint32_t k = 0; k < function->blockCount; ++k)
    for (uint32_t seed = 1; seed <= 8; ++seed)
      for (uint64_t after : kLimitsAfterStart) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " limit +" + std::to_string(after));
        Start start = LoopStart(seed);
        start.cycleLimit = after == kNoLimit ? kNoLimit : kStartCycles + after;
        if (adjust)
          adjust(start);
        Compare(guest, label, start, k);
      }
}

TEST_F(RecompFunction, GuestLabelsFormTheExpectedFunctions) {
  struct Case {
    const testing_support::GuestProgram& guest;
    const char* entry;
    std::vector<const char*> blocks; // after the entry, in block-list order
  } const cases[] = {
      {Edges(), "blk_fe_entry", {"blk_fe_loop"}},
      {Edges(), "blk_fn_entry", {"blk_fn_low", "blk_fn_mid", "blk_fn_high"}},
      {Edges(), "blk_ff_entry", {"blk_ff_next", "blk_ff_tail"}},
      {Edges(), "blk_fj_entry", {"blk_fj_one", "blk_fj_two"}},
      {Edges(), "blk_fm_entry", {"blk_fm_loop"}},
      {Edges(), "blk_fs_entry", {"blk_fs_loop"}},
      {Edges(), "blk_fb_entry", {"blk_fb_two"}},
      {Calls(), "blk_fc_entry", {"blk_fc_ret1", "blk_fc_ret2"}},
      {Calls(), "blk_ft_entry", {"blk_ft_two"}},
      {Calls(), "blk_fr_entry", {"blk_fr_back", "blk_fr_out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const uint32_t entry = c.guest.Symbol(c.entry);
    const vantor::FunctionRecord* function = FindFunction(entry);
    ASSERT_NE(function, nullptr);
    ASSERT_EQ(function->blockCount, c.blocks.size() + 1);
    EXPECT_EQ(function->blocks[0].offset, 0);
    for (size_t k = 0; k < c.blocks.size(); ++k) {
      const uint32_t address = c.guest.Symbol(c.blocks[k]);
      EXPECT_EQ(function->blocks[k + 1].offset, static_cast<int32_t>(address - entry)) << c.blocks[k];
      // Each block has the guest's bytes as the block rules cut them.
      const vantor::FunctionBlock& block = function->blocks[k + 1];
      EXPECT_EQ(std::memcmp(block.code, c.guest.At(address), block.byteLength), 0);
    }
  }
}

TEST_F(RecompFunction, EdgesInsideABlockAgreeFromEveryBlock) { CompareFromEveryBlock(Edges(), "blk_fe_entry"); }

TEST_F(RecompFunction, BlocksBelowTheEntryAgreeFromEveryBlock) {
  // r3 decides whether the lowest block leaves at its BF; r1 and r2 where
  // the entry goes.
  CompareFromEveryBlock(Edges(), "blk_fn_entry", [](Start& s) {
    s.r[3] = s.r[3] % 4 == 0 ? 0 : s.r[3];
    s.r[1] &= s.r[2] & 1 ? 0xFFFFFFFF : 0;
  });
}

TEST_F(RecompFunction, FallingOffALongBlockAgreesFromEveryBlock) { CompareFromEveryBlock(Edges(), "blk_ff_entry"); }

TEST_F(RecompFunction, JumpsThatLeaveAgreeFromEveryBlock) {
  CompareFromEveryBlock(Edges(), "blk_fj_entry", [](Start& s) {
    s.r[3] = Edges().Symbol("blk_fj_one");
    s.r[6] = 0; // BRAF from blk_fj_one lands on blk_fj_two
    s.pr = Edges().Symbol("blk_fj_entry");
  });
}

TEST_F(RecompFunction, StatusWritesInALoopAgreeFromEveryBlock) {
  // A request the start's mask holds back; the loop's SR writes may let it in.
  CompareFromEveryBlock(Edges(), "blk_fs_entry", [](Start& s) {
    s.sr = 0xF0;
    s.pendingLevel = static_cast<uint8_t>(s.r[5] % 16);
  });
}

TEST_F(RecompFunction, LoopsToTheEntryAgreeFromEveryBlock) { CompareFromEveryBlock(Edges(), "blk_fb_entry"); }

TEST_F(RecompFunction, MemoryLoopsAgreeOnEveryRegion) {
  struct Case {
    uint32_t destination;
    uint16_t IPRA; // the divider's interrupt level beats mask 0
  } const cases[] = {{kLowData, 0},         {kHighData + 0x20, 0}, {kVdp2Data, 0},
                     {kMirrorData, 0},      {kDividerControl, 0xF000}};
  const uint32_t entry = Edges().Symbol("blk_fm_entry");
  // The source words: the first one sets the divider's overflow flag and its
  // interrupt enable.
  auto prepare = [](Machine& m) {
    static const uint8_t kWords[] = {0, 0, 0, 3, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 1, 2, 3, 4};
    std::memcpy(m.ramHigh + 0x30000, kWords, sizeof kWords);
  };
  for (const Case& c : cases)
    for (uint32_t k = 0; k < 2; ++k)
      for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("destination " + std::to_string(c.destination) + " seed " + std::to_string(seed));
        Start start = LoopStart(seed);
        start.sr = 0;
        start.IPRA = c.IPRA;
        start.r[1] = 0x06030000;
        start.r[2] = c.destination;
        start.r[4] = start.r[7] = 1 + seed % 4; // r7 counts from the loop block on
        start.cycleLimit = seed % 2 ? kNoLimit : kStartCycles + 5;
        Outcome run = Compare(Edges(), "blk_fm_entry", start, k, prepare);
        ASSERT_TRUE(run.side);
        if (c.IPRA) {
          // The first store raised the interrupt: out right after it.
          EXPECT_EQ(run.side->cpu().interruptPending, 1);
          EXPECT_EQ(run.side->cpu().pc, entry + 6);
          EXPECT_EQ(run.side->cpu().resumeBlock, 0u);
        }
      }
}

TEST_F(RecompFunction, StoresIntoMarkedCodeInsideAFunctionRaiseTheEpoch) {
  Start start = LoopStart(3);
  start.r[1] = 0x06030000;
  start.r[2] = kHighData;
  start.r[4] = 4;
  Outcome run = Compare(Edges(), "blk_fm_entry", start);
  ASSERT_TRUE(run.side);
  EXPECT_EQ(run.side->epochRaised, 4u);
}

TEST_F(RecompFunction, CallsThatComeBackAgreeFromEveryBlock) {
  vantor::g_callee = InterpretCallee;
  CompareFromEveryBlock(Calls(), "blk_fc_entry");
  CompareFromEveryBlock(Calls(), "blk_fr_entry");
}

TEST_F(RecompFunction, CallsThatLeaveAgreeFromEveryBlock) {
  for (const bool comesBack : {false, true}) {
    SCOPED_TRACE(comesBack);
    vantor::g_callee = comesBack ? InterpretCallee : nullptr;
    CompareFromEveryBlock(Calls(), "blk_ft_entry", [](Start& s) { s.r[3] = Calls().Symbol("fc_add"); });
  }
}

// Block 0 at +0 and block 1 at +10; the BF/S at +16 goes to +10. The
// request above the mask is one the machine has not yet flagged, as a
// slow-path access in a slot leaves it: only the function's epilogue finds
// it, so this runs natively alone.
TEST_F(RecompFunction, EdgeDirectionDecidesTheLimitTest) {
  const vantor::FunctionRecord* function = FindFunction(Edges().Symbol("blk_fe_entry"));
  ASSERT_NE(function, nullptr);
  struct Case {
    const char* what;
    uint32_t startIndex;
    uint8_t pendingLevel; // above the mask 4: the epilogue finds an interrupt pending
    uint64_t cycles;      // spent, from the start
  } const cases[] = {
      // Forward from block 0: no limit test, so one pass of block 1 too.
      {"forward past the limit", 0, 0, 11 + 6},
      {"forward with an interrupt pending", 0, 5, 11},
      // Block 1 to its own start is backward.
      {"backward past the limit", 1, 0, 6},
      {"backward with an interrupt pending", 1, 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start start = LoopStart(1);
    start.r[4] = 1000;
    start.sr = 0x40;
    start.pendingLevel = c.pendingLevel;
    Side side(Edges(), start, BlockAddress(*function, c.startIndex));
    side.Install();
    function->native(side.cpu(), kStartCycles, c.startIndex);
    const SH2& cpu = side.cpu();
    EXPECT_EQ(cpu.pc, function->address + 10);
    EXPECT_EQ(cpu.resumeBlock, 2u);
    EXPECT_EQ(cpu.cycles, kStartCycles + c.cycles);
    EXPECT_EQ(cpu.interruptPending, c.pendingLevel ? 1 : 0);
    EXPECT_EQ(cpu.delayTarget, function->address + 10);
    EXPECT_EQ(cpu.delaySlot, 0);
  }
}

TEST_F(RecompFunction, StopsAtEdgesAndLeavesElsewhere) {
  struct Case {
    const char* what;
    const char* entry;
    uint32_t startIndex;
    std::function<void(Start&)> setup;
    const char* stopAt; // label the function stops or leaves at
    int32_t stopOffset;
    uint32_t resumeBlock;
  };
  const Case cases[] = {
      {"loop back to the entry block", "blk_fb_entry", 0, [](Start& s) { s.r[0] = 0; s.r[4] = 100; },
       "blk_fb_entry", 0, 1},
      {"-14 to +44 goes on, +44 to -44 stops", "blk_fn_entry", 2, [](Start& s) { s.r[4] = 100; }, "blk_fn_low", 0,
       2},
      {"BF to no block start inside the function", "blk_fn_entry", 1, [](Start& s) { s.r[3] = 1; }, "blk_fn_mid", 2,
       0},
      {"48 instructions into the next block", "blk_ff_entry", 0, [](Start& s) { s.r[1] = 1; }, nullptr, 0, 0},
      {"48 instructions into no block", "blk_ff_entry", 2, [](Start& s) { s.sr = 0; }, "blk_ff_tail", 96, 0},
      {"48th instruction BT back", "blk_ff_entry", 0, [](Start& s) { s.r[1] = 0; }, "blk_ff_next", 0, 2},
      {"JMP to a block start", "blk_fj_entry", 0,
       [](Start& s) { s.r[1] = s.r[2] = 1; s.r[3] = Edges().Symbol("blk_fj_one"); }, "blk_fj_one", 0, 0},
      {"BRAF to a block start", "blk_fj_entry", 1, [](Start& s) { s.r[6] = 0; }, "blk_fj_two", 0, 0},
      {"RTS to a block start", "blk_fj_entry", 2, [](Start& s) { s.pr = Edges().Symbol("blk_fj_entry"); },
       "blk_fj_entry", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start start = LoopStart(2);
    start.pendingLevel = 0;
    start.cycleLimit = kStartCycles;
    c.setup(start);
    Outcome run = Compare(Edges(), c.entry, start, c.startIndex);
    ASSERT_TRUE(run.side);
    const SH2& cpu = run.side->cpu();
    const uint32_t expected = c.stopAt ? Edges().Symbol(c.stopAt) + static_cast<uint32_t>(c.stopOffset) : start.pr;
    EXPECT_EQ(cpu.pc, expected);
    EXPECT_EQ(cpu.resumeBlock, c.resumeBlock);
  }
}

// Entered at an inner block, code-relative addresses come out as from the
// entry: the lowest block's BF and BRA targets.
TEST_F(RecompFunction, InnerStartKeepsTheEntryAsBase) {
  const vantor::FunctionRecord* function = FindFunction(Edges().Symbol("blk_fn_entry"));
  ASSERT_NE(function, nullptr);
  ASSERT_EQ(function->blocks[1].offset, -44);
  for (const uint32_t r3 : {0u, 1u}) {
    Start start = LoopStart(4);
    start.r[3] = r3;
    start.r[4] = 1; // no second pass
    Outcome run = Compare(Edges(), "blk_fn_entry", start, 1);
    ASSERT_TRUE(run.side);
    // Through the BRA into +44, which returns; or out at the BF to -12.
    EXPECT_EQ(run.side->cpu().pc, r3 ? function->address - 12 : start.pr);
  }
}

// A stopped function resumed at its block, as often as it stops, ends as
// the one run that was never stopped.
TEST_F(RecompFunction, StoppedAndResumedEndsAsNeverStopped) {
  struct Case {
    const testing_support::GuestProgram& guest;
    const char* entry;
    uint64_t slice;
  } const cases[] = {
      {Edges(), "blk_fe_entry", 0}, {Edges(), "blk_fe_entry", 7}, {Edges(), "blk_fn_entry", 0},
      {Edges(), "blk_fn_entry", 25}, {Edges(), "blk_fb_entry", 3}, {Edges(), "blk_fm_entry", 0},
      {Calls(), "blk_fc_entry", 30},
  };
  // Callees always have the time to come back, so stops happen at edges only.
  vantor::g_callee = [](SH2& cpu, uint64_t, int returnBlockIndex, uint32_t returnPc) {
    return InterpretCallee(cpu, kNoLimit, returnBlockIndex, returnPc);
  };
  for (const Case& c : cases)
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(std::string(c.entry) + " slice " + std::to_string(c.slice) + " seed " + std::to_string(seed));
      const vantor::FunctionRecord* function = FindFunction(c.guest.Symbol(c.entry));
      ASSERT_NE(function, nullptr);
      Start start = LoopStart(seed);
      start.r[1] = seed % 2 ? 0x06030000 : 0;
      start.r[2] = kLowData;
      start.r[0] = 0;
      start.r[3] = 0;
      start.r[4] = 3 + seed % 4;
      start.pendingLevel = 0;
      Side once(c.guest, start, function->address);
      once.Counted([&] { function->native(once.cpu(), kNoLimit, 0); });
      ASSERT_EQ(once.cpu().resumeBlock, 0u);

      Side resumed(c.guest, start, function->address);
      size_t stops = 0;
      resumed.Counted([&] {
        SH2& cpu = resumed.cpu();
        uint32_t index = 0;
        for (;;) {
          function->native(cpu, cpu.cycles + c.slice, index);
          if (cpu.resumeBlock == 0 || stops > 1000)
            break;
          ++stops;
          index = cpu.resumeBlock - 1;
          ASSERT_EQ(cpu.pc, BlockAddress(*function, index));
          cpu.resumeBlock = 0;
        }
      });
      EXPECT_GT(stops, 0u);
      ExpectSameState(resumed, once);
    }
}

TEST_F(RecompFunction, CallComingBackContinuesWithTheCalleesCycles) {
  const uint32_t ret1 = Calls().Symbol("blk_fc_ret1");
  vantor::g_callee = HundredCycleCallee;
  Start start = LoopStart(5);
  start.r[4] = 5;
  // Without the callees' 200 cycles the loop would have time to go on.
  start.cycleLimit = kStartCycles + 150;
  Outcome run = Compare(Calls(), "blk_fc_entry", start);
  ASSERT_TRUE(run.side);
  ASSERT_EQ(run.calls.size(), 2u);
  EXPECT_EQ(run.calls[0].returnBlockIndex, 1);
  EXPECT_EQ(run.calls[0].returnPc, ret1);
  EXPECT_EQ(run.calls[0].cycleLimit, start.cycleLimit);
  EXPECT_EQ(run.calls[1].returnBlockIndex, 2);
  EXPECT_EQ(run.calls[1].cycles, run.calls[0].cycles + 100 + 4);
  EXPECT_EQ(run.side->cpu().pc, ret1);
  EXPECT_EQ(run.side->cpu().resumeBlock, 2u);
  EXPECT_GT(run.side->cpu().cycles, start.cycleLimit);

  // Refused: the function returns at once, as the call left the state.
  vantor::g_callee = nullptr;
  run = Compare(Calls(), "blk_fc_entry", start);
  ASSERT_TRUE(run.side);
  ASSERT_EQ(run.calls.size(), 1u);
  EXPECT_EQ(run.side->cpu().pc, Calls().Symbol("fc_add"));
  EXPECT_EQ(run.side->cpu().pr, ret1);
  EXPECT_EQ(run.side->cpu().resumeBlock, 0u);
  EXPECT_EQ(run.side->cpu().r[5], 1u);
}

TEST_F(RecompFunction, CallsLeavingTheFunctionIgnoreTheResult) {
  for (const bool comesBack : {false, true}) {
    SCOPED_TRACE(comesBack);
    vantor::g_callee = comesBack ? HundredCycleCallee : nullptr;
    Start start = LoopStart(6);
    start.r[1] = 1; // BSR from the entry
    Outcome run = Compare(Calls(), "blk_ft_entry", start);
    ASSERT_TRUE(run.side);
    ASSERT_EQ(run.calls.size(), 1u);
    const uint32_t returnPc = Calls().Symbol("blk_ft_entry") + 8;
    EXPECT_EQ(run.calls[0].returnBlockIndex, -1);
    EXPECT_EQ(run.calls[0].returnPc, returnPc);
    EXPECT_EQ(run.side->cpu().pc, comesBack ? returnPc : Calls().Symbol("fc_add"));
  }
}

TEST_F(RecompFunction, RecursionGoesThroughTheCallEntry) {
  const uint32_t entry = Calls().Symbol("blk_fr_entry");
  Start start = LoopStart(7);
  start.r[4] = 3;
  Outcome run = Compare(Calls(), "blk_fr_entry", start);
  ASSERT_TRUE(run.side);
  ASSERT_EQ(run.calls.size(), 1u);
  EXPECT_EQ(run.calls[0].pc, entry);
  EXPECT_EQ(run.calls[0].returnBlockIndex, 1);
  EXPECT_EQ(run.calls[0].returnPc, Calls().Symbol("blk_fr_back"));

  // Run through: two nested calls, each coming back into block 1.
  vantor::g_callee = InterpretCallee;
  run = Compare(Calls(), "blk_fr_entry", start);
  ASSERT_TRUE(run.side);
  EXPECT_EQ(run.side->cpu().pc, start.pr);
  EXPECT_EQ(run.side->cpu().r[1], start.r[1] + 2 * (1 + 2));
  EXPECT_EQ(run.side->cpu().r[15], kStack);
}

} // namespace
