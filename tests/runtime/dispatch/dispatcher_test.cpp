// The dispatcher over a guest program with hand-translated routines: runs
// that agree with the interpreter alone, stale translations passed over,
// BIOS services, discovery, single steps, addresses it leaves alone, idle
// loops and sync points.

#include <gtest/gtest.h>

#include <cstring>

#include "dispatch_rig.h"

namespace dispatch_test {
namespace {

using vantor::machine::g_activity;

void ExpectSame(const Outcome& got, const Outcome& want, bool cycles) {
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(got.r[i], want.r[i]) << "r" << i;
  EXPECT_EQ(got.pc, want.pc);
  EXPECT_EQ(got.pr, want.pr);
  EXPECT_EQ(got.sr, want.sr);
  EXPECT_EQ(got.gbr, want.gbr);
  EXPECT_EQ(got.vbr, want.vbr);
  EXPECT_EQ(got.mach, want.mach);
  EXPECT_EQ(got.macl, want.macl);
  EXPECT_EQ(got.results, want.results);
  if (cycles) {
    EXPECT_EQ(got.cycles, want.cycles);
  }
}

TEST_F(DispatchTest, TheTranslationsAreTheOnesInTheProgram) {
  Attach();
  EXPECT_EQ(messages, "");
  for (const vantor::BlockRecord* b = vantor::g_blockTables[0].blocks;
       b != vantor::g_blockTables[0].blocks + vantor::g_blockTables[0].blockCount; ++b) {
    EXPECT_EQ(std::memcmp(machine->ramHigh + (b->address & 0xFFFFF), b->code, 2u * b->instructionCount), 0)
        << std::hex << b->address;
  }
  const vantor::BlockTable& table = vantor::g_blockTables[0];
  for (const vantor::FunctionRecord* f = table.functions; f != table.functions + table.functionCount; ++f) {
    for (uint32_t k = 0; k < f->blockCount; ++k) {
      const uint32_t at = (f->address + f->blocks[k].offset) & 0xFFFFF;
      EXPECT_EQ(std::memcmp(machine->ramHigh + at, f->blocks[k].code, f->blocks[k].byteLength), 0)
          << std::hex << f->address << " block " << k;
    }
  }
  EXPECT_EQ(vantor::g_rt->blocksLoaded, 2u);
  EXPECT_EQ(vantor::g_rt->functionsLoaded, 3u);
}

// The strongest check: whatever mix of translations, interpreted blocks,
// native calls, frames and resume points a run takes, it ends in the state
// the interpreter alone reaches.
TEST_F(DispatchTest, RunsEndAsTheInterpreterAloneEnds) {
  const Outcome want = Reference();
  const std::array<uint32_t, 5> results = {10, 16, 100, 1, 0};
  EXPECT_EQ(want.results, results);

  struct Case {
    const char* name;
    uint32_t mode;
    const char* off; // switch turning translations off, or null
    uint64_t slice;
  };
  const Case cases[] = {
      {"native, one instruction's time per slice", 2, nullptr, 1},
      {"native, short slices", 2, nullptr, 7},
      {"native, slices that end inside spin", 2, nullptr, 60},
      {"native, one long slice", 2, nullptr, 1000000},
      {"free mode", 3, nullptr, 1000000},
      {"free mode, short slices", 3, nullptr, 7},
      {"discovery only", 2, "VANTOR_NO_BLOCKS", 1000000},
      {"discovery only, one instruction per slice", 2, "VANTOR_NO_BLOCKS", 1},
      {"blocks without functions", 2, "VANTOR_NO_FUNCTIONS", 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    attach_test::Switches local;
    if (c.off)
      local.Set(c.off);
    vantor::Options options;
    options.mode = c.mode;
    Runtime& rt = Attach(options);
    ASSERT_TRUE(RunToDone(*machine, Done(), c.slice));
    // Arrival at done is exact only when every slice ends after one entry.
    ExpectSame(Read(*machine), want, c.slice == 1);
    if (!c.off && c.slice == 1000000) {
      EXPECT_GT(rt.nativeCalls, 0u);
      EXPECT_GT(rt.nativeReturns, 0u);
    }
    // Slices shorter than spin's loop stop it and take its callers up.
    if (!c.off && (c.slice == 7 || c.slice == 60)) {
      EXPECT_GT(rt.resumesTaken, 0u);
      EXPECT_GT(rt.framesTaken, 0u);
    }
  }
}

TEST_F(DispatchTest, ATranslationRunsWhileItMatchesAndNotAfterItsCodeChanged) {
  Runtime& rt = Attach();
  Entry* leaf = Translated(program.Symbol("leaf"));
  ASSERT_NE(leaf, nullptr);
  ASSERT_TRUE(RunToDone(*machine, Done(), 1000000));
  EXPECT_EQ(leaf->runs, 1u) << "the first call only";
  EXPECT_EQ(Read(*machine).results[1], 16u) << "the loaded version ran, not the translation";
  // The new version was discovered and sits in front of the translation.
  const std::vector<Entry*> chain = Chain(program.Symbol("leaf"));
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain[0]->native, nullptr);
  EXPECT_EQ(chain[0]->runs, 1u);
  EXPECT_EQ(chain[0]->code[2], 0x70);
  EXPECT_GE(rt.callsNotMade, 1u) << "caller's call of the changed leaf went to the dispatcher";
}

TEST_F(DispatchTest, BiosStubsAreServedNotInterpreted) {
  Attach();
  ASSERT_TRUE(RunToDone(*machine, Done(), 1000000));
  EXPECT_EQ(Read(*machine).results[3], 1u) << "semaphore taken";
  EXPECT_EQ(Read(*machine).results[4], 0u) << "already taken";
  EXPECT_TRUE(Chain(0x0000103C).empty()) << "nothing discovered in the ROM";
}

TEST_F(DispatchTest, DiscoveryAddsTheBlocksThatRan) {
  Runtime& rt = Attach();
  ASSERT_TRUE(RunToDone(*machine, Done(), 1000000));
  EXPECT_GT(rt.blocksFound, 0u);
  // The first block of the program: four moves, JSR and its slot.
  const std::vector<Entry*> chain = Chain(program.Symbol("_start"));
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0]->bytes, 12u);
  EXPECT_EQ(chain[0]->offsetInBlock, 0u);
  EXPECT_FALSE(chain[0]->singleStep);
  EXPECT_EQ(std::memcmp(chain[0]->code, machine->ramHigh + 0x4000, 12), 0);
  // One entry per instruction but none at the delay slot.
  EXPECT_EQ(Chain(program.Symbol("_start") + 8).size(), 1u);
  EXPECT_TRUE(Chain(program.Symbol("_start") + 10).empty());
}

TEST_F(DispatchTest, CodeThatCannotStartABlockIsSteppedByTheInterpreter) {
  Runtime& rt = Attach();
  SH2& cpu = machine->master;
  const uint32_t at = program.Symbol("result_area");
  machine->ramHigh[at & 0xFFFFF] = 0x00; // sleep
  machine->ramHigh[(at & 0xFFFFF) + 1] = 0x1B;
  cpu.pc = at;
  const uint64_t activity = g_activity;
  EXPECT_FALSE(vantor::Dispatch(cpu, cpu.cycles + 100, &rt));
  EXPECT_EQ(rt.blocksFound, 1u);
  ASSERT_EQ(Chain(at).size(), 1u);
  EXPECT_TRUE(Chain(at)[0]->singleStep);
  EXPECT_EQ(g_activity - activity, 1u);
  // Found again, not made again; the interpreter still takes it.
  EXPECT_FALSE(vantor::Dispatch(cpu, cpu.cycles + 100, &rt));
  EXPECT_EQ(rt.blocksFound, 1u);
  EXPECT_EQ(Chain(at)[0]->runs, 2u);
  EXPECT_EQ(cpu.pc, at);
}

TEST_F(DispatchTest, AddressesOutsideTheRegionsGoToTheInterpreter) {
  Runtime& rt = Attach();
  SH2& cpu = machine->master;
  for (uint32_t pc : {0x06004001u, 0x05000000u, 0x46004000u, 0x02000000u}) {
    SCOPED_TRACE(pc);
    cpu.pc = pc;
    const uint64_t activity = g_activity;
    EXPECT_FALSE(vantor::Dispatch(cpu, cpu.cycles + 100, &rt));
    EXPECT_EQ(cpu.pc, pc);
    EXPECT_EQ(g_activity - activity, 1u);
  }
  // A pending interrupt is the interpreter's too, wherever pc stands.
  cpu.pc = program.Symbol("leaf");
  cpu.interruptPending = 1;
  EXPECT_FALSE(vantor::Dispatch(cpu, cpu.cycles + 100, &rt));
  EXPECT_EQ(rt.blocksFound, 0u);
}

TEST_F(DispatchTest, ALoopWithoutEffectMakesTheProcessorIdle) {
  Runtime& rt = Attach();
  SH2& cpu = machine->master;
  cpu.pc = Done();
  uint64_t total = 0;
  auto slice = [&] { total = cpu.Advance(total + 20, total); };
  slice();
  EXPECT_EQ(cpu.idle, 0) << "first visit takes the snapshot";
  EXPECT_EQ(Master().resumeEntry, Translated(Done())) << "the loop stopped at the limit";
  slice();
  EXPECT_EQ(cpu.idle, 1);
  EXPECT_EQ(rt.resumesTaken, 1u);
  // One store anywhere is activity.
  cpu.Write32(program.Symbol("result_area"), 1);
  slice();
  EXPECT_EQ(cpu.idle, 0);
  slice();
  EXPECT_EQ(cpu.idle, 1);
}

TEST_F(DispatchTest, EachProcessorPausesOnceAtASyncPoint) {
  vantor::Options options;
  options.syncPoints = {program.Symbol("leaf")};
  Runtime& rt = Attach(options);
  Entry* leaf = Translated(program.Symbol("leaf"));
  ASSERT_NE(leaf, nullptr) << "a sync point at a block's start keeps the block";
  EXPECT_TRUE(leaf->syncPoint);
  SH2& cpu = machine->master;
  cpu.pc = program.Symbol("leaf");
  cpu.pr = Done();
  cpu.r[4] = 21;
  const uint64_t before = cpu.cycles;
  EXPECT_TRUE(vantor::Dispatch(cpu, before + 1000, &rt));
  EXPECT_EQ(cpu.cycles - before, 256u);
  EXPECT_EQ(cpu.stopRequest, 1);
  EXPECT_EQ(cpu.pc, program.Symbol("leaf"));
  EXPECT_EQ(leaf->runs, 1u);
  cpu.stopRequest = 0;
  EXPECT_TRUE(vantor::Dispatch(cpu, cpu.cycles + 10, &rt));
  EXPECT_EQ(cpu.r[0], 42u) << "the second arrival runs the block";
  // The slave keeps a pass flag of its own.
  EXPECT_FALSE(rt.syncPassed[0]);
  EXPECT_FALSE(rt.syncPassed[1]);
}

// A function runs from block to block without the dispatcher, which alone
// pauses at sync points: with one at a function's entry or at an inner
// block's start, the function is left out, its code runs as blocks and the
// processor pauses there.
TEST_F(DispatchTest, ASyncPointInAFunctionKeepsTheFunctionOut) {
  for (const char* label : {"caller", "caller_back"}) {
    SCOPED_TRACE(label);
    vantor::Options options;
    options.syncPoints = {program.Symbol(label)};
    Runtime& rt = Attach(options);
    EXPECT_EQ(FunctionEntry(program.Symbol("caller")), nullptr);
    for (Entry* e : Chain(program.Symbol("caller_back")))
      EXPECT_EQ(e->function, nullptr);
    EXPECT_EQ(rt.functionsLoaded, 2u);

    SH2& cpu = machine->master;
    cpu.pc = program.Symbol("caller");
    cpu.pr = Done();
    bool paused = false;
    for (int slice = 0; slice < 100 && !paused; ++slice) {
      vantor::Dispatch(cpu, cpu.cycles + 1000, &rt);
      paused = cpu.stopRequest != 0;
    }
    EXPECT_TRUE(paused);
    EXPECT_EQ(cpu.pc, program.Symbol(label));
  }
}

} // namespace
} // namespace dispatch_test
