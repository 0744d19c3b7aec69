// Guest programs on the interpreter: two programs, one per processor, run
// together under the scheduler's interleaving rules; stores into lines
// marked as code raise the code epoch; a stopped sound CPU ends its sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "machine/sh2_decode.h"
#include "machine_fixture.h"
#include "support/guest.h"

using namespace vantor::machine;
using testing_support::GuestProgram;
using testing_support::LoadGuest;

namespace {

uint32_t ReadLong(const Machine& m, uint32_t address) {
  const uint8_t* p = m.ramHigh + (address & 0xFFFFF);
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Cycles of one pass of a counting loop, from the decode tables.
uint64_t LoopCycles(const Machine& m, uint32_t from, uint32_t to) {
  uint64_t cycles = 0;
  for (uint32_t a = from; a < to; a += 2)
    cycles += g_opCycles[m.ramHigh[a & 0xFFFFF] << 8 | m.ramHigh[(a + 1) & 0xFFFFF]];
  return cycles;
}

class Guests : public MachineTest {
protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The interpreter runs "mov #5, r0" only once it exists.
    m().ramHigh[0] = 0xE0;
    m().ramHigh[1] = 0x05;
    m().master.pc = 0x06000000;
    m().master.Advance(1, 0);
    const bool interpreted = m().master.r[0] == 5;
    MachineTest::SetUp();
    if (!interpreted)
      GTEST_SKIP() << "the SH-2 interpreter is not built yet";
  }

  GuestProgram Load(const char* name) {
    GuestProgram program = LoadGuest(name);
    program.PlaceIn(m());
    return program;
  }
};

// What a runner sees of one processor during a run step.
struct Offers {
  std::vector<uint64_t> targets; // distinct targets, in order
  uint64_t firstCycles = ~0ull;  // cycles at the first offer
  uint8_t idle = 0;              // kept in the processor's idle flag
};

bool LogOffer(SH2& cpu, uint64_t target, void* context) {
  Offers& offers = static_cast<Offers*>(context)[cpu.master ? 0 : 1];
  if (offers.firstCycles == ~0ull)
    offers.firstCycles = cpu.cycles;
  if (offers.targets.empty() || offers.targets.back() != target)
    offers.targets.push_back(target);
  cpu.idle = offers.idle;
  return false; // the interpreter takes the step
}

TEST_F(Guests, TwoProgramsOneProcessorEachRunTheSameTime) {
  const GuestProgram pair = Load("machine_pair");
  m().master.pc = pair.Symbol("_start");
  m().slave.pc = pair.Symbol("slave_start");
  m().slaveOn = true;
  const uint64_t loop = LoopCycles(m(), pair.Symbol("master_loop"), pair.Symbol("master_loop_end"));
  ASSERT_EQ(loop, LoopCycles(m(), pair.Symbol("slave_loop"), pair.Symbol("slave_loop_end")));

  const uint64_t start = m().now;
  for (int frame = 0; frame < 2; ++frame)
    m().RunFrame();
  const uint64_t ran = m().now - start;
  const uint32_t masterCount = ReadLong(m(), pair.Symbol("master_counter"));
  const uint32_t slaveCount = ReadLong(m(), pair.Symbol("slave_counter"));
  // Each processor ran every cycle of the two frames, the slave to within
  // one instruction of the master.
  EXPECT_NEAR(static_cast<double>(masterCount), static_cast<double>(ran / loop), 1.0);
  EXPECT_NEAR(static_cast<double>(slaveCount), static_cast<double>(masterCount), 1.0);
}

TEST_F(Guests, SlicesFollowTheIdleFlagsAndTheInterleaveWindow) {
  const GuestProgram pair = Load("machine_pair");
  struct Case {
    const char* name;
    uint8_t masterIdle, slaveIdle;
    bool signal; // open a close-interleave window first
    bool sliced;
  } const cases[] = {
      {"both busy", 0, 0, false, false},
      {"both idle", 1, 1, false, false},
      {"only the slave idles", 0, 1, false, true},
      {"only the master idles", 1, 0, false, true},
      {"both busy after a signal", 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineTest::SetUp();
    Load("machine_pair");
    m().master.pc = pair.Symbol("_start");
    m().slave.pc = pair.Symbol("slave_start");
    m().slaveOn = true;
    Offers offers[2];
    for (SH2* cpu : {&m().master, &m().slave}) {
      cpu->runner = LogOffer;
      cpu->runnerContext = offers;
    }
    if (c.signal)
      m().BusWrite16(0x1000000, 0);
    // Steps over 30,000 cycles: longer than an interleave window.
    const uint64_t begin = m().now;
    for (int step = 0; m().now - begin < 30000; ++step) {
      SCOPED_TRACE(step);
      offers[0] = Offers{{}, ~0ull, c.masterIdle};
      offers[1] = Offers{{}, ~0ull, c.slaveIdle};
      m().master.idle = c.masterIdle;
      m().slave.idle = c.slaveIdle;
      const uint64_t before = m().now;
      // A slave that stopped between a branch and its delay slot runs the
      // slot before it is offered to the runner again.
      const uint64_t slaveStart =
          m().slaveOffset + (m().slave.delaySlot ? g_opCycles[m().slave.Read16(m().slave.pc)] : 0);
      const bool windowBefore = m().interleave != 0;
      m().Run();
      const bool windowAfter = m().interleave != 0;
      if (c.signal && windowBefore && !windowAfter)
        continue; // the window closed inside this step: slices, then the rest whole
      ASSERT_FALSE(offers[0].targets.empty());
      const uint64_t window = offers[0].targets.back();
      // The step's overshoot becomes part of the step, and the slave's lead
      // carries into the next one.
      EXPECT_EQ(m().now - before, m().master.cycles);
      EXPECT_EQ(m().slaveOffset, m().slave.cycles - m().master.cycles);
      if (offers[1].firstCycles != ~0ull) {
        EXPECT_EQ(offers[1].firstCycles, slaveStart);
      }
      if (c.sliced && (!c.signal || windowAfter)) {
        // The master runs in slices of 32 cycles; the slave follows each.
        EXPECT_EQ(offers[0].targets.front(), std::min<uint64_t>(32, window));
        for (size_t i = 1; i < offers[0].targets.size(); ++i)
          EXPECT_LE(offers[0].targets[i] - offers[0].targets[i - 1], 32u + 4u);
        EXPECT_GE(offers[1].targets.size(), offers[0].targets.size());
      } else {
        EXPECT_EQ(offers[0].targets.size(), 1u) << "one whole window";
        EXPECT_LE(offers[1].targets.size(), 2u) << "the slave catches up at once";
      }
    }
    if (c.signal) {
      EXPECT_EQ(m().interleave, 0u) << "the window closes after 20,000 cycles";
    }
  }
}

TEST_F(Guests, StoresIntoCodeLinesRaiseTheEpoch) {
  const GuestProgram store = Load("machine_store");
  const uint32_t codeLine = store.Symbol("code_line");
  const uint32_t otherLine = store.Symbol("other_line");
  struct Case {
    const char* name;
    std::vector<uint32_t> marked;
    uint64_t raises;
  } const cases[] = {
      {"no line marked", {}, 0},
      {"the line stored twice, once through the mirror", {codeLine}, 2},
      {"the other line: a long word and a word", {otherLine}, 2},
      {"both lines", {codeLine, otherLine}, 4},
      {"the program's own code, never stored to", {store.loadAddress}, 0},
  };
  std::vector<uint8_t> map((1 << 20) / 64);
  uint8_t* const savedBase = g_codeBase;
  const uint64_t savedSize = g_codeSize;
  uint8_t* const savedMap = g_codeMap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(map.begin(), map.end(), 0);
    for (uint32_t address : c.marked)
      map[(address & 0xFFFFF) / 64] = 1;
    g_codeBase = m().ramHigh;
    g_codeSize = 1 << 20;
    g_codeMap = map.data();
    m().master.pc = store.Symbol("_start");
    const uint64_t before = g_codeEpoch;
    m().master.Advance(200, 0);
    EXPECT_EQ(m().master.pc & ~3u, store.Symbol("done") & ~3u);
    EXPECT_EQ(g_codeEpoch - before, c.raises);
  }
  g_codeBase = savedBase;
  g_codeSize = savedSize;
  g_codeMap = savedMap;
}

using SoundCpu = MachineTest;

TEST_F(SoundCpu, AStoppedSoundCpuEndsItsSample) {
  const GuestProgram stop = LoadGuest("machine_stop");
  stop.PlaceIn(m());
  m().m68k.Reset(true);
  if (m().m68k.pc != stop.Symbol("_start"))
    GTEST_SKIP() << "the 68000 interpreter is not built yet";
  m().soundOn = true;
  for (int sample = 0; sample < 4; ++sample) {
    SCOPED_TRACE(sample);
    m().SoundSample(); // must return although the CPU waits for ever
    EXPECT_TRUE(m().m68k.stopped);
    EXPECT_EQ(m().soundDebt, 0u) << "the rest of the sample is used up";
  }
  EXPECT_EQ(m().soundRam[0x2000] << 8 | m().soundRam[0x2001], 0x1234);
}

} // namespace
