// Translated blocks against the interpreter: every block of the test guest
// runs through its translated function on one machine and through the
// interpreter on another, from the same start; registers, status, memory,
// cycles and the exit state must agree.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "generated/blocks.h"
#include "machine/sh2_decode.h"
#include "tests/tools/recomp_compare_support.h"

namespace {

using vantor::machine::Op;
using namespace recomp_compare;

const testing_support::GuestProgram& Guest() {
  static const testing_support::GuestProgram guest = testing_support::LoadGuest("recomp_blocks");
  return guest;
}

// The translated record of the block at address whose bytes are the guest's.
const vantor::BlockRecord* FindBlock(uint32_t address) {
  for (size_t row = 0; row < vantor::g_blockTableCount; ++row) {
    const vantor::BlockTable& table = vantor::g_blockTables[row];
    for (size_t i = 0; i < table.blockCount; ++i) {
      const vantor::BlockRecord& record = table.blocks[i];
      if (record.address == address &&
          std::memcmp(record.code, Guest().At(address), 2u * record.instructionCount) == 0)
        return &record;
    }
  }
  return nullptr;
}

// Runs the block at label both ways from start and compares everything.
// Returns the translated side for further checks.
std::unique_ptr<Side> Compare(const std::string& label, const Start& start) {
  SCOPED_TRACE(label);
  const uint32_t address = Guest().Symbol(label);
  const vantor::BlockRecord* record = FindBlock(address);
  if (!record) {
    ADD_FAILURE() << "no translated block for " << label;
    return nullptr;
  }
  auto translated = std::make_unique<Side>(Guest(), start, address);
  Side interpreted(Guest(), start, address);
  vantor::g_callsSeen.clear();
  translated->Counted([&] { record->native(translated->cpu(), start.cycleLimit, 0); });
  interpreted.Counted(
      [&] { InterpretBlock(interpreted.cpu(), record->code, address, record->instructionCount, start.cycleLimit); });

  ExpectSameState(*translated, interpreted);
  return translated;
}

TEST(RecompCompare, EveryTestBlockIsTranslated) {
  size_t labels = 0;
  for (const auto& [name, address] : Guest().symbols) {
    if (name.rfind("blk_", 0) != 0)
      continue;
    ++labels;
    EXPECT_NE(FindBlock(address), nullptr) << name;
  }
  EXPECT_GT(labels, 30u);
}

// Data instructions and branches on registers alone: many random states.
TEST(RecompCompare, RegisterBlocksAgreeOnRandomStates) {
  const char* const labels[] = {"blk_arith", "blk_shift",   "blk_compare",  "blk_div_a", "blk_div_b",
                                "blk_div_signed", "blk_bfs", "blk_bt_mid", "blk_bsr_far", "blk_bsr_back",
                                "blk_bra_far", "blk_braf",   "blk_48_sts",   "blk_47",    "blk_bsr_call",
                                "blk_slot_mova", "blk_flags"};
  for (const char* label : labels)
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(seed);
      Compare(label, RandomStart(seed));
    }
}

// Loads and stores on every region: fast paths, the slow path through the
// bus, the ROM store, the mirror, post-increment and pre-decrement forms.
TEST(RecompCompare, MemoryBlocksAgree) {
  for (const char* label : {"blk_load", "blk_store", "blk_jmp_lds", "blk_jmp_load", "blk_rts_pop", "blk_bra_lds",
                            "blk_slot_literal", "blk_gbr", "blk_gbr_io", "blk_control_stack", "blk_mac", "blk_rte"})
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      Start start = MemoryStart(seed);
      start.r[3] = seed % 2 ? kRomData : kHighData + 0x40; // jump targets and the ROM
      Compare(label, start);
    }
}

TEST(RecompCompare, StoresIntoMarkedCodeRaiseTheEpochLikeTheInterpreter) {
  auto side = Compare("blk_store", MemoryStart(7));
  ASSERT_TRUE(side);
  EXPECT_GT(side->epochRaised, 0u);
}

// The memory function sees the count through the previous instruction:
// the timer's counter, read through the slow path, shows it.
TEST(RecompCompare, SlowPathSeesTheCycleCountOfThePreviousInstruction) {
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    Start start = MemoryStart(seed);
    start.r[7] = kTimerCounter;
    start.cycles = kStartCycles + seed; // the counter steps every 8 cycles
    Compare("blk_timer", start);
  }
}

TEST(RecompCompare, StoresCountActivityAndWorkRamLoadsDoNot) {
  struct Case {
    const char* label;
    uint32_t address;
    uint64_t activity;
  } const cases[] = {
      {"blk_store_pending", kHighData, 1}, {"blk_store_pending", kLowData, 1},
      {"blk_store_pending", kVdp2Data, 2}, // the memory function counts once more
      {"blk_pop_r14", kHighData, 0},       {"blk_pop_r14", kLowData, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.address));
    Start start = MemoryStart(1);
    start.r[2] = c.address;
    start.r[15] = c.address;
    auto side = Compare(c.label, start);
    ASSERT_TRUE(side);
    EXPECT_EQ(side->activityRaised, c.activity);
  }
}

// Exits right after an access once an interrupt is pending.
TEST(RecompCompare, InterruptExitsAfterAccesses) {
  struct Case {
    const char* label;
    bool preset;     // pending before the block starts, else raised by its store
    uint32_t exitAt; // offset of the next instruction
    uint8_t loaded;
    uint8_t acceptable;
  } const cases[] = {
      {"blk_irq_store", false, 6, 0xFF, 1},  {"blk_pop_r14", true, 2, 14, 1},  {"blk_pop_pr", true, 2, 16, 0},
      {"blk_pop_macl", true, 2, 0xFF, 0},    {"blk_push_pr", true, 2, 0xFF, 0}, {"blk_store_pending", true, 2, 0xFF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start start = MemoryStart(3);
    start.sr = 0;
    start.IPRA = 0xF000; // the divider's level beats mask 0
    start.r[5] = 3;      // overflow flag and its interrupt enable
    start.r[6] = kDividerControl;
    if (c.preset) {
      start.pendingLevel = 5;
      start.interruptPending = 1;
      start.interruptAcceptable = 0; // the interpreter must not take it before the access
    }
    auto side = Compare(c.label, start);
    ASSERT_TRUE(side);
    const uint32_t base = Guest().Symbol(c.label);
    EXPECT_EQ(side->cpu().pc, base + c.exitAt);
    EXPECT_EQ(side->cpu().interruptPending, 1);
    EXPECT_EQ(side->cpu().loadedRegister, c.loaded);
    EXPECT_EQ(side->cpu().interruptAcceptable, c.acceptable);
  }
}

TEST(RecompCompare, SrWriteStopsOnlyWhenTheMaskLetsTheRequestIn) {
  struct Case {
    uint32_t value;
    bool stops;
  } const cases[] = {{0x00000003, true}, {0xFFFFFFFF, false}, {0x00000050, false}, {0x00000040, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Start start = RandomStart(9);
    start.r[1] = c.value;
    start.pendingLevel = 5;
    auto side = Compare("blk_ldc_sr", start);
    ASSERT_TRUE(side);
    const uint32_t base = Guest().Symbol("blk_ldc_sr");
    EXPECT_EQ(side->cpu().sr, c.value & 0x3F3);
    if (c.stops) {
      EXPECT_EQ(side->cpu().pc, base + 2);
      EXPECT_EQ(side->cpu().interruptAcceptable, 0);
      EXPECT_EQ(side->cpu().loadedRegister, 0xFF);
    } else {
      EXPECT_EQ(side->cpu().pc, start.pr);
    }
  }
}

// Loops to the block's start: one full pass even past the limit, then a
// stop with the resume field; or out through the end once the loop ends.
TEST(RecompCompare, LoopsToTheBlockStart) {
  struct Case {
    const char* label;
    uint32_t r4;
    uint64_t limitAfter; // cycles allowed past the start
    bool resumes;
  } const cases[] = {
      {"blk_dt_loop", 1000, 0, true},    {"blk_dt_loop", 1000, 10, true}, {"blk_dt_loop", 1, 10, false},
      {"blk_dt_loop", 3, 100, false},    {"blk_bra_self", 0, 0, true},    {"blk_bra_self", 0, 13, true},
      {"blk_bt_loop", 1000, 20, true},   {"blk_bt_loop", 2, 100, false},  {"blk_bfs_loop", 1000, 9, true},
      {"blk_bfs_loop", 4, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " r4=" + std::to_string(c.r4) + " limit+" + std::to_string(c.limitAfter));
    Start start = RandomStart(5);
    start.r[4] = c.r4;
    start.cycleLimit = kStartCycles + c.limitAfter;
    auto side = Compare(c.label, start);
    ASSERT_TRUE(side);
    const uint32_t base = Guest().Symbol(c.label);
    EXPECT_EQ(side->cpu().resumeBlock, c.resumes ? 1u : 0u);
    if (c.resumes) {
      EXPECT_EQ(side->cpu().pc, base);
      EXPECT_GE(side->cpu().cycles, start.cycleLimit);
      EXPECT_GT(side->cpu().cycles, kStartCycles);
    }
  }
}

// The delayed-branch epilogue recomputes the pending flag from the mask, so
// a loop stops after the pass even though nothing in it raised a request.
TEST(RecompCompare, LoopStopsAtThePassEndOnceAnInterruptIsPending) {
  const vantor::BlockRecord* record = FindBlock(Guest().Symbol("blk_bra_self"));
  ASSERT_TRUE(record);
  Start start = RandomStart(6);
  start.pendingLevel = 3;
  start.sr = 0x20; // mask 2
  Side side(Guest(), start, record->address);
  side.Install();
  record->native(side.cpu(), kNoLimit, 0);
  EXPECT_EQ(side.cpu().resumeBlock, 1u);
  EXPECT_EQ(side.cpu().pc, record->address);
  EXPECT_EQ(side.cpu().cycles, kStartCycles + 4);
  EXPECT_EQ(side.cpu().interruptPending, 1);
  EXPECT_EQ(side.cpu().delayTarget, record->address);
}

TEST(RecompCompare, DelayedBranchExitState) {
  struct Case {
    const char* label;
    std::function<void(Start&)> setup;
    std::function<uint32_t(const Start&, uint32_t base)> target;
    uint8_t loaded;
    uint8_t acceptable;
  } const cases[] = {
      {"blk_bra_far", [](Start&) {}, [](const Start&, uint32_t base) { return base + 0x20; }, 0xFF, 1},
      {"blk_braf", [](Start& s) { s.r[0] = 0x10; }, [](const Start&, uint32_t base) { return base + 0x14; }, 0xFF, 1},
      {"blk_jmp_lds", [](Start&) {}, [](const Start& s, uint32_t) { return s.r[3]; }, 16, 0},
      {"blk_jmp_load", [](Start&) {}, [](const Start& s, uint32_t) { return s.r[3]; }, 3, 1},
      {"blk_rts_pop", [](Start&) {}, [](const Start& s, uint32_t) { return s.pr; }, 14, 1},
      {"blk_bra_lds", [](Start&) {}, [](const Start&, uint32_t base) { return base + 4; }, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start start = MemoryStart(2);
    start.r[3] = kHighData + 0x80;
    c.setup(start);
    auto side = Compare(c.label, start);
    ASSERT_TRUE(side);
    const uint32_t target = c.target(start, Guest().Symbol(c.label));
    EXPECT_EQ(side->cpu().pc, target);
    EXPECT_EQ(side->cpu().delayTarget, target);
    EXPECT_EQ(side->cpu().delaySlot, 0);
    EXPECT_EQ(side->cpu().loadedRegister, c.loaded);
    EXPECT_EQ(side->cpu().interruptAcceptable, c.acceptable);
  }
}

TEST(RecompCompare, ConditionalDelayedBranchBothWays) {
  const uint32_t base = Guest().Symbol("blk_bfs");
  for (const uint32_t r6 : {0u, 5u}) {
    SCOPED_TRACE(r6);
    Start start = RandomStart(4);
    start.r[6] = r6;
    auto side = Compare("blk_bfs", start);
    ASSERT_TRUE(side);
    const SH2& cpu = side->cpu();
    EXPECT_EQ(cpu.r[7], start.r[4]);
    EXPECT_EQ(cpu.r[0], r6 == 0 ? 0u : start.r[0]);
    EXPECT_EQ(cpu.pc, r6 == 0 ? start.pr : base + 10);
    EXPECT_EQ(cpu.cycles, kStartCycles + (r6 == 0 ? 7 : 4));
  }
}

// A slot store that raises an interrupt: taken, the epilogue follows and the
// block leaves at the target; not taken, it leaves right after the slot.
TEST(RecompCompare, StoreInTheSlotOfAConditionalBranch) {
  const uint32_t base = Guest().Symbol("blk_bts_store");
  for (const uint32_t t : {0u, 1u}) {
    SCOPED_TRACE(t);
    Start start = MemoryStart(8);
    start.sr = t;
    start.IPRA = 0xF000;
    start.r[5] = 3;
    start.r[6] = kDividerControl;
    auto side = Compare("blk_bts_store", start);
    ASSERT_TRUE(side);
    EXPECT_EQ(side->cpu().interruptPending, 1);
    EXPECT_EQ(side->cpu().pc, t ? base + 8 : base + 4);
    EXPECT_EQ(side->cpu().loadedRegister, 0xFF);
  }
}

TEST(RecompCompare, GuestCallsHandTheReturnAddressToTheRuntime) {
  struct Case {
    const char* label;
    uint32_t returnOffset;
    uint8_t loaded;
    uint8_t acceptable;
  } const cases[] = {
      {"blk_bsr_far", 4, 0xFF, 1},
      {"blk_bsr_back", 4, 0xFF, 1},
      {"blk_bsr_call", 6, 0xFF, 1},
      {"blk_jsr_sts", 6, 4, 0},
      {"blk_bsrf", 4, 0xFF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start start = RandomStart(11);
    start.r[2] = kHighData;
    start.cycleLimit = kStartCycles + 500;
    auto side = Compare(c.label, start);
    ASSERT_TRUE(side);
    const uint32_t base = Guest().Symbol(c.label);
    ASSERT_EQ(vantor::g_callsSeen.size(), 1u);
    const vantor::CallSeen& call = vantor::g_callsSeen[0];
    EXPECT_EQ(call.returnPc, base + c.returnOffset);
    EXPECT_EQ(call.pr, base + c.returnOffset);
    EXPECT_EQ(call.returnBlockIndex, -1);
    EXPECT_EQ(call.cycleLimit, start.cycleLimit);
    EXPECT_EQ(call.pc, side->cpu().pc);
    EXPECT_EQ(call.cycles, side->cpu().cycles);
    EXPECT_EQ(call.loadedRegister, c.loaded);
    EXPECT_EQ(call.interruptAcceptable, c.acceptable);
    EXPECT_EQ(call.delaySlot, 0);
  }
  const uint32_t far = Guest().Symbol("blk_bsr_far");
  EXPECT_EQ(far, Guest().loadAddress);
  EXPECT_EQ(vantor::g_callsSeen.size(), 1u);
}

TEST(RecompCompare, BsrDisplacementsReachBothWays) {
  for (const auto& [label, offset] : {std::pair{"blk_bsr_far", 0x1002}, std::pair{"blk_bsr_back", -0xFFC}}) {
    SCOPED_TRACE(label);
    auto side = Compare(label, RandomStart(2));
    ASSERT_TRUE(side);
    EXPECT_EQ(side->cpu().pc, Guest().Symbol(label) + static_cast<uint32_t>(offset));
  }
}

TEST(RecompCompare, BlockEndsWithoutBranch) {
  struct Case {
    const char* label;
    uint32_t length;
    uint8_t loaded;
    uint8_t acceptable;
  } const cases[] = {{"blk_48_sts", 96, 5, 0}, {"blk_47", 94, 0xFF, 1}, {"blk_div_a", 96, 0xFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto side = Compare(c.label, RandomStart(13));
    ASSERT_TRUE(side);
    EXPECT_EQ(side->cpu().pc, Guest().Symbol(c.label) + c.length);
    EXPECT_EQ(side->cpu().loadedRegister, c.loaded);
    EXPECT_EQ(side->cpu().interruptAcceptable, c.acceptable);
  }
}

// Two translated blocks in a row carry a whole division.
TEST(RecompCompare, DivisionAcrossTwoBlocks) {
  struct Case {
    uint32_t dividend, divisor, quotient;
  } const cases[] = {{100, 7, 14}, {0xFFFFFFFF, 3, 0x55555555}, {7, 7, 1}, {6, 7, 0}};
  const vantor::BlockRecord* first = FindBlock(Guest().Symbol("blk_div_a"));
  const vantor::BlockRecord* second = FindBlock(Guest().Symbol("blk_div_b"));
  ASSERT_TRUE(first && second);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dividend);
    Start start;
    start.r[1] = c.dividend;
    start.r[3] = 0;
    start.r[4] = c.divisor;
    Side side(Guest(), start, first->address);
    side.Install();
    first->native(side.cpu(), kNoLimit, 0);
    ASSERT_EQ(side.cpu().pc, second->address);
    second->native(side.cpu(), kNoLimit, 0);
    EXPECT_EQ(side.cpu().r[1], c.quotient);
  }
}

} // namespace
