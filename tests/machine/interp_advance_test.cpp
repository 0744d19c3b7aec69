// Cycle accounting and the contract of Advance: where it stops, how it
// offers boundaries to the runner, and the order of its checks.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "interp_rig.h"

using namespace interp_test;

namespace {

struct CyclesRig : GuestRig {
  CyclesRig() : GuestRig("interp_cycles") { cpu().vbr = At("vectors"); }
};

// A runner that only watches: it records every boundary it is offered and
// lets the interpreter take the step.
struct Watcher {
  struct Call {
    uint32_t pc;
    uint8_t delaySlot;
    uint64_t target;
  };
  std::vector<Call> calls;
  static bool Run(SH2& cpu, uint64_t target, void* context) {
    static_cast<Watcher*>(context)->calls.push_back({cpu.pc, cpu.delaySlot, target});
    return false;
  }
};

void Watch(SH2& cpu, Watcher& watcher) {
  cpu.runner = Watcher::Run;
  cpu.runnerContext = &watcher;
}

} // namespace

// The count by hand, from the decode table's costs in the program's
// comments: 66 cycles from _start to end.
TEST(InterpAdvance, ProgramCyclesAreTheSumOfTheDecodeTableCosts) {
  CyclesRig rig;
  ASSERT_TRUE(rig.RunTo("end"));
  EXPECT_EQ(rig.total, 66u);
  EXPECT_EQ(rig.cpu().r[15], kStackTop) << "TRAPA and RTE balanced the stack";
}

TEST(InterpAdvance, StopsAtTheFirstBoundaryAtOrPastTheTarget) {
  struct Case {
    uint64_t start, target, returned;
    uint32_t pcOffset; // from _start
  };
  const Case cases[] = {
      {0, 3, 3, 6},   // three one-cycle instructions
      {0, 4, 6, 8},   // MAC.W straddles the target: overshoot by its cost
      {10, 12, 12, 4}, // cycles count from the start value
      {5, 5, 5, 0},   // nothing to run
      {7, 5, 7, 0},
  };
  for (const Case& c : cases) {
    CyclesRig rig;
    SH2& cpu = rig.cpu();
    EXPECT_EQ(cpu.Advance(c.target, c.start), c.returned) << c.start << " to " << c.target;
    EXPECT_EQ(cpu.cycles, c.returned);
    EXPECT_EQ(cpu.pc, rig.At("_start") + c.pcOffset) << c.start << " to " << c.target;
  }
}

// Advance may stop with a slot still to run; the runner is offered the
// processor again only once the slot is done.
TEST(InterpAdvance, NeverHandsADelaySlotToTheRunner) {
  CyclesRig rig;
  SH2& cpu = rig.cpu();
  cpu.pc = rig.At("bsr_at");
  EXPECT_EQ(cpu.Advance(2, 0), 2u);
  EXPECT_EQ(cpu.delaySlot, 1) << "stopped between the branch and its slot";
  EXPECT_EQ(cpu.pc, rig.At("bsr_at") + 2);

  Watcher watcher;
  Watch(cpu, watcher);
  cpu.Advance(4, 2);
  ASSERT_FALSE(watcher.calls.empty());
  EXPECT_EQ(watcher.calls[0].pc, rig.At("sub")) << "the slot ran in the interpreter";
  EXPECT_EQ(watcher.calls[0].target, 4u);

  // Over a whole program the runner sees every boundary outside a slot.
  CyclesRig watched;
  Watcher all;
  Watch(watched.cpu(), all);
  ASSERT_TRUE(watched.RunTo("end"));
  for (const Watcher::Call& call : all.calls)
    EXPECT_EQ(call.delaySlot, 0) << std::hex << call.pc;
  // 37 instructions ran; BT/S, BSR, RTS, RTE and BRA each had a slot.
  const size_t instructions = 37;
  EXPECT_EQ(all.calls.size(), instructions - 5);
}

// A runner that only declines changes nothing: same registers, memory and
// cycles as running with no runner at all.
TEST(InterpAdvance, ADecliningRunnerLeavesTheInterpreterResultAlone) {
  CyclesRig plain, watched;
  Watcher watcher;
  Watch(watched.cpu(), watcher);
  ASSERT_TRUE(plain.RunTo("end"));
  ASSERT_TRUE(watched.RunTo("end"));
  EXPECT_EQ(plain.total, watched.total);
  EXPECT_EQ(std::memcmp(plain.cpu().r, watched.cpu().r, sizeof plain.cpu().r), 0);
  EXPECT_EQ(plain.cpu().mach, watched.cpu().mach);
  EXPECT_EQ(plain.cpu().macl, watched.cpu().macl);
  EXPECT_EQ(plain.cpu().sr, watched.cpu().sr);
  EXPECT_EQ(plain.cpu().gbr, watched.cpu().gbr);
  EXPECT_EQ(std::memcmp(plain.machine->ramHigh, watched.machine->ramHigh, 1 << 20), 0);
}

namespace {

struct Progress {
  int calls = 0;
  uint64_t step = 5;
  bool stop = false;
  static bool Run(SH2& cpu, uint64_t, void* context) {
    auto& self = *static_cast<Progress*>(context);
    ++self.calls;
    cpu.cycles += self.step;
    if (self.stop)
      cpu.stopRequest = 1;
    return true;
  }
};

} // namespace

TEST(InterpAdvance, ARunnerThatMakesProgressRunsUntilTheTargetOrAStop) {
  CyclesRig rig;
  SH2& cpu = rig.cpu();
  Progress progress;
  cpu.runner = Progress::Run;
  cpu.runnerContext = &progress;
  EXPECT_EQ(cpu.Advance(12, 0), 15u);
  EXPECT_EQ(progress.calls, 3);
  EXPECT_EQ(cpu.pc, rig.At("_start")) << "the interpreter never stepped";

  progress = Progress{};
  progress.stop = true;
  progress.step = 1;
  EXPECT_EQ(cpu.Advance(100, 0), 1u);
  EXPECT_EQ(progress.calls, 1);
  EXPECT_EQ(cpu.stopRequest, 0) << "cleared on the way out";
}

TEST(InterpAdvance, ChecksLeaveRequestThenSleepThenRunner) {
  struct Case {
    const char* what;
    bool leave, sleeping, pending;
    uint64_t returned;
    int runnerCalls;
    uint32_t pcOffset; // from the SLEEP
  };
  const Case cases[] = {
      {"leave request first, even while asleep", true, true, false, 0, 0, 0},
      {"asleep: the runner is not offered the time", false, true, false, 100, 0, 0},
      {"woken: the runner sees the instruction after SLEEP", false, true, true, 100, 100, 2},
  };
  for (const Case& c : cases) {
    GuestRig rig("interp_interrupt");
    SH2& cpu = rig.cpu();
    cpu.pc = rig.At("sleep_at");
    cpu.sleeping = c.sleeping;
    cpu.leaveRequest = c.leave;
    if (c.pending) {
      cpu.sr = 0;
      cpu.SetExternalInterrupt(3, 66);
    } else if (c.leave) {
      cpu.interruptPending = 1; // forced by the bus; the leave recomputes it
    }
    Progress progress;
    progress.step = 1;
    cpu.runner = Progress::Run;
    cpu.runnerContext = &progress;
    EXPECT_EQ(cpu.Advance(100, 0), c.returned) << c.what;
    EXPECT_EQ(progress.calls, c.runnerCalls) << c.what;
    EXPECT_EQ(cpu.pc, rig.At("sleep_at") + c.pcOffset) << c.what;
    EXPECT_EQ(cpu.leaveRequest, 0) << c.what;
    EXPECT_EQ(cpu.sleeping, c.sleeping && !c.pending) << c.what;
    if (c.leave) {
      EXPECT_EQ(cpu.interruptPending, 0) << c.what;
    }
  }
}

// The runtime's single step: the cost of what it did, without touching
// cycles and without looking at SLEEP.
TEST(InterpAdvance, RecompInterpretNextReturnsTheStepCost) {
  GuestRig rig("interp_interrupt");
  SH2& cpu = rig.cpu();
  cpu.vbr = rig.At("vectors");
  cpu.sr = 0;
  cpu.pc = rig.At("sleep_at");
  cpu.cycles = 50;
  EXPECT_EQ(cpu.RecompInterpretNext(), 1u);
  EXPECT_EQ(cpu.sleeping, 1);
  EXPECT_EQ(cpu.pc, rig.At("sleep_at"));
  EXPECT_EQ(cpu.RecompInterpretNext(), 1u) << "runs the SLEEP again";
  EXPECT_EQ(cpu.pc, rig.At("sleep_at"));
  cpu.SetExternalInterrupt(3, 66);
  EXPECT_EQ(cpu.RecompInterpretNext(), 9u);
  EXPECT_EQ(cpu.pc, rig.At("h_return"));
  EXPECT_EQ(rig.Long(cpu.r[15]), rig.At("sleep_at")) << "SLEEP not passed";
  EXPECT_EQ(cpu.cycles, 50u);

  CyclesRig cycles;
  cycles.cpu().pc = cycles.At("first_mac");
  EXPECT_EQ(cycles.cpu().RecompInterpretNext(), 3u);
}
