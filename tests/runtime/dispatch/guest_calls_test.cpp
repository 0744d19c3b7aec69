// Running entries and guest calls: native calls that come straight back,
// callers taken up through their frames after a callee stopped, resume
// points, the guards of a call, the frame limit, and what a state load and
// a code change drop.

#include <gtest/gtest.h>

#include "dispatch_rig.h"

namespace dispatch_test {
namespace {

using vantor::machine::g_codeEpoch;

class GuestCalls : public DispatchTest {
protected:
  // The master at a routine with its return address at done.
  SH2& At(const char* label) {
    SH2& cpu = machine->master;
    cpu.pc = program.Symbol(label);
    cpu.pr = Done();
    cpu.r[15] = kStack;
    return cpu;
  }
};

TEST_F(GuestCalls, ACalleeThatComesStraightBackLetsTheCallerGoOn) {
  Runtime& rt = Attach();
  SH2& cpu = At("caller");
  EXPECT_TRUE(vantor::Dispatch(cpu, cpu.cycles + 1000, &rt));
  EXPECT_EQ(cpu.r[0], 10u);
  EXPECT_EQ(rt.nativeCalls, 1u);
  EXPECT_EQ(rt.nativeReturns, 1u);
  EXPECT_EQ(Translated(program.Symbol("leaf"))->runs, 1u);
  EXPECT_TRUE(Master().frames.empty());
  EXPECT_EQ(Master().depth, 0u);
  EXPECT_EQ(Master().current, nullptr);
}

TEST_F(GuestCalls, ACalleeStoppedByTheLimitIsResumedAndItsCallerTakenUp) {
  Runtime& rt = Attach();
  SH2& cpu = At("looper");
  uint64_t total = cpu.Advance(100, 0);
  // spin ran out of time inside its loop, called natively from looper.
  ASSERT_EQ(rt.nativeCalls, 1u);
  EXPECT_EQ(rt.nativeReturns, 0u);
  EXPECT_EQ(cpu.pc, program.Symbol("spin_loop"));
  Entry* looper = Translated(program.Symbol("looper"));
  Entry* spin = Translated(program.Symbol("spin"));
  ASSERT_EQ(Master().frames.size(), 1u);
  EXPECT_EQ(Master().frames[0].entry, looper);
  EXPECT_EQ(Master().frames[0].blockIndex, 1u);
  EXPECT_EQ(Master().frames[0].returnPc, program.Symbol("looper_back"));
  EXPECT_EQ(Master().resumeEntry, spin);
  EXPECT_EQ(Master().resumeIndex, 1u);
  EXPECT_EQ(Master().resumePc, program.Symbol("spin_loop"));

  ASSERT_TRUE(RunToDone(*machine, Done(), 1000000));
  (void)total;
  EXPECT_EQ(cpu.r[0], 100u);
  EXPECT_EQ(rt.resumesTaken, 1u);
  EXPECT_EQ(rt.framesTaken, 1u);
  EXPECT_TRUE(Master().frames.empty());
  EXPECT_EQ(looper->runs, 2u) << "entered once, taken up once";
  EXPECT_EQ(Chain(program.Symbol("looper_back")).back()->runs, 0u) << "no lookup at the return address";
}

TEST_F(GuestCalls, AFrameWhoseCallerChangedIsDroppedWithTheNewerOnes) {
  Runtime& rt = Attach();
  SH2& cpu = At("looper");
  cpu.Advance(100, 0);
  ASSERT_EQ(Master().frames.size(), 1u);
  // A newer frame on top, then the caller's code changes.
  Master().frames.push_back({Translated(program.Symbol("caller")), 1, program.Symbol("caller_back")});
  cpu.Write16(program.Symbol("looper_back"), 0x6013); // mov r1,r0
  ASSERT_TRUE(RunToDone(*machine, Done(), 1000000));
  EXPECT_EQ(cpu.r[0], 0u) << "the changed code ran";
  EXPECT_EQ(rt.framesTaken, 0u);
  EXPECT_TRUE(Master().frames.empty());
}

TEST_F(GuestCalls, AResumePointAtAnotherAddressIsDropped) {
  Runtime& rt = Attach();
  SH2& cpu = At("looper");
  cpu.Advance(100, 0);
  ASSERT_NE(Master().resumeEntry, nullptr);
  cpu.pc = program.Symbol("leaf");
  cpu.pr = Done();
  cpu.r[4] = 2;
  EXPECT_TRUE(vantor::Dispatch(cpu, cpu.cycles + 1000, &rt));
  EXPECT_EQ(rt.resumesTaken, 0u);
  EXPECT_EQ(cpu.r[0], 4u);
  // leaf returned to done, whose loop ran out of time: the only resume point.
  EXPECT_EQ(Master().resumeEntry, Translated(Done()));
}

TEST_F(GuestCalls, CallsThatAreNotMade) {
  struct Case {
    const char* name;
    uint32_t pc;
    bool counted; // as a call with no translation to run
  };
  const Case cases[] = {
      {"BIOS ROM", 0x00001000, false},
      {"odd address", 0x06004301, false},
      {"outside every region", 0x05000000, false},
      {"no translation there", 0x06004000, true},
  };
  Runtime& rt = Attach();
  SH2& cpu = machine->master;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t notMade = rt.callsNotMade;
    cpu.pc = c.pc;
    cpu.cycles = 0;
    EXPECT_FALSE(vantor::Call(cpu, 1000, -1, 0x06004100));
    EXPECT_EQ(cpu.cycles, 0u) << "nothing ran";
    EXPECT_EQ(rt.callsNotMade - notMade, c.counted ? 1u : 0u);
    EXPECT_EQ(rt.nativeCalls, 0u);
  }
  // At the nesting limit, out of time, or with an interrupt pending.
  cpu.pc = program.Symbol("leaf");
  Master().depth = vantor::kMaxCallDepth;
  EXPECT_FALSE(vantor::Call(cpu, 1000, -1, 0));
  Master().depth = 0;
  cpu.cycles = 1000;
  EXPECT_FALSE(vantor::Call(cpu, 1000, -1, 0));
  cpu.cycles = 0;
  cpu.interruptPending = 1;
  EXPECT_FALSE(vantor::Call(cpu, 1000, -1, 0));
  cpu.interruptPending = 0;
  EXPECT_EQ(rt.callsNotMade, 1u);
  EXPECT_EQ(rt.nativeCalls, 0u);
}

TEST_F(GuestCalls, NoNativeCallsWhenSwitchedOff) {
  switches.Set("VANTOR_NO_CALLS");
  Runtime& rt = Attach();
  SH2& cpu = At("leaf");
  EXPECT_FALSE(vantor::Call(cpu, 1000, -1, 0));
  EXPECT_EQ(cpu.pc, program.Symbol("leaf"));
  // The program still runs to the same end through the dispatcher.
  cpu.pc = program.Symbol("_start");
  ASSERT_TRUE(RunToDone(*machine, Done(), 1000000));
  EXPECT_EQ(rt.nativeCalls, 0u);
  EXPECT_EQ(Read(*machine).results, (std::array<uint32_t, 5>{10, 16, 100, 1, 0}));
}

TEST_F(GuestCalls, AFullFrameStackDropsItsOldestFrame) {
  Runtime& rt = Attach();
  SH2& cpu = At("leaf");
  Entry* caller = Translated(program.Symbol("caller"));
  for (uint32_t i = 0; i < vantor::kMaxFrames; ++i)
    Master().frames.push_back({caller, 1, 0x06008000 + 4 * i});
  Master().current = caller;
  // leaf returns to pr (done), not to the frame's address: the frame stays.
  EXPECT_FALSE(vantor::Call(cpu, 1000, 1, 0x06009000));
  EXPECT_EQ(rt.nativeCalls, 1u);
  ASSERT_EQ(Master().frames.size(), vantor::kMaxFrames);
  EXPECT_EQ(Master().frames.front().returnPc, 0x06008004u);
  EXPECT_EQ(Master().frames.back().returnPc, 0x06009000u);
}

// A straight return checks the caller's code again once code was written:
// the second call comes back to a caller whose code changed in between.
TEST_F(GuestCalls, AStraightReturnToChangedCodeLeavesTheFrame) {
  Runtime& rt = Attach();
  Entry* caller = Translated(program.Symbol("caller"));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    SH2& cpu = At("leaf");
    cpu.pr = program.Symbol("caller_back");
    Master().current = caller;
    EXPECT_EQ(vantor::Call(cpu, cpu.cycles + 1000, 1, program.Symbol("caller_back")), pass == 0);
    EXPECT_EQ(cpu.pc, program.Symbol("caller_back"));
    EXPECT_EQ(Master().frames.size(), pass == 0 ? 0u : 1u);
    cpu.Write16(program.Symbol("caller_back"), 0x6013); // mov r1,r0
  }
  EXPECT_EQ(rt.nativeReturns, 1u);
}

// A call that stays behind inside another native call: both frames stay,
// the outer call's below the inner one's, as if each had been pushed when
// its call began; onto a full stack the two push out the two oldest frames.
TEST_F(GuestCalls, FramesOfNestedCallsThatStayKeepTheirOrder) {
  struct Case {
    const char* name;
    uint32_t framesBefore;
  };
  const Case cases[] = {{"empty stack", 0}, {"one below full", vantor::kMaxFrames - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime& rt = Attach();
    SH2& cpu = At("looper");
    Entry* caller = Translated(program.Symbol("caller"));
    Entry* looper = Translated(program.Symbol("looper"));
    for (uint32_t i = 0; i < c.framesBefore; ++i)
      Master().frames.push_back({caller, 1, 0x06008000 + 4 * i});
    Master().current = caller;
    // looper calls spin natively, which runs out of time in its loop.
    EXPECT_FALSE(vantor::Call(cpu, 100, 1, program.Symbol("caller_back")));
    EXPECT_EQ(rt.nativeCalls, 2u);
    EXPECT_EQ(rt.nativeReturns, 0u);
    EXPECT_EQ(cpu.pc, program.Symbol("spin_loop"));
    const Runtime::FrameStack& frames = Master().frames;
    const size_t expected = std::min<size_t>(c.framesBefore + 2, vantor::kMaxFrames);
    ASSERT_EQ(frames.size(), expected);
    const Runtime::Frame& outer = frames[expected - 2];
    const Runtime::Frame& inner = frames[expected - 1];
    EXPECT_EQ(outer.entry, caller);
    EXPECT_EQ(outer.returnPc, program.Symbol("caller_back"));
    EXPECT_EQ(inner.entry, looper);
    EXPECT_EQ(inner.blockIndex, 1u);
    EXPECT_EQ(inner.returnPc, program.Symbol("looper_back"));
    if (c.framesBefore == vantor::kMaxFrames - 1) {
      EXPECT_EQ(frames.front().returnPc, 0x06008004u) << "the oldest frame went";
    }
    EXPECT_EQ(Master().depth, 0u);
    EXPECT_EQ(Master().current, caller);
  }
}

// Frames pushed long past a full stack: the oldest keep dropping out in
// order, a dropped frame is never taken up, and one still held is found
// among frames whose return addresses share its low bits.
TEST_F(GuestCalls, FramesPushedPastAFullStackAreFoundUntilTheyDropOut) {
  struct Case {
    const char* name;
    uint32_t at;  // index of the caller's frame among the pushes
    bool held;    // still on the stack after them
  };
  const Case cases[] = {{"dropped long ago", 10, false}, {"dropped last", 443, false}, {"oldest held", 444, true},
                        {"deep inside", 650, true},       {"newest", 699, true}};
  constexpr uint32_t kPushes = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime& rt = Attach();
    SH2& cpu = At("caller_back");
    Entry* caller = Translated(program.Symbol("caller"));
    for (uint32_t i = 0; i < kPushes; ++i) {
      // Every 256th address has the low bits of caller_back.
      const uint32_t elsewhere = program.Symbol("caller_back") + 0x1000 + 2 * i;
      Master().frames.push_back({caller, 1, i == c.at ? program.Symbol("caller_back") : elsewhere});
    }
    ASSERT_EQ(Master().frames.size(), vantor::kMaxFrames);
    EXPECT_TRUE(Master().frames.MayReturnTo(cpu.pc)) << "frame 512 shares the low bits";
    cpu.r[8] = 1;
    cpu.r[0] = 2;
    EXPECT_TRUE(vantor::Dispatch(cpu, cpu.cycles + 1000, &rt));
    EXPECT_EQ(rt.framesTaken, c.held ? 1u : 0u);
    // The frame and every newer one went; without one nothing was cut.
    EXPECT_EQ(Master().frames.size(), c.held ? c.at - (kPushes - vantor::kMaxFrames) : vantor::kMaxFrames);
    EXPECT_EQ(cpu.r[0], 3u) << "caller's last block ran either way";
  }
}

TEST_F(GuestCalls, ACallWithoutAReturnBlockRunsTheCalleeAndReportsFalse) {
  Runtime& rt = Attach();
  SH2& cpu = At("leaf");
  cpu.r[4] = 7;
  Master().current = Translated(program.Symbol("caller"));
  EXPECT_FALSE(vantor::Call(cpu, 1000, -1, Done()));
  EXPECT_EQ(cpu.r[0], 14u);
  EXPECT_EQ(cpu.pc, Done());
  EXPECT_EQ(rt.callsWithoutReturnBlock, 1u);
  EXPECT_TRUE(Master().frames.empty());
}

TEST_F(GuestCalls, AStateLoadDropsFramesResumePointsAndCodeChecks) {
  const uint64_t epoch = g_codeEpoch;
  vantor::StateLoaded();
  EXPECT_EQ(g_codeEpoch, epoch) << "no runtime: nothing to drop";

  Runtime& rt = Attach();
  SH2& cpu = At("looper");
  cpu.Advance(100, 0);
  ASSERT_FALSE(Master().frames.empty());
  ASSERT_NE(Master().resumeEntry, nullptr);
  rt.syncPassed[1] = true;
  const uint64_t before = g_codeEpoch;
  vantor::StateLoaded();
  EXPECT_EQ(g_codeEpoch - before, 1u);
  for (int c = 0; c < 2; ++c) {
    EXPECT_TRUE(rt.cpu[c].frames.empty());
    EXPECT_EQ(rt.cpu[c].frames.capacity(), 0u);
    EXPECT_EQ(rt.cpu[c].resumeEntry, nullptr);
    EXPECT_EQ(rt.cpu[c].resumePc, 0u);
    EXPECT_EQ(rt.cpu[c].depth, 0u);
    EXPECT_EQ(rt.idle[c].activity, ~uint64_t{0});
    EXPECT_FALSE(rt.syncPassed[c]);
  }
  // The program still finishes: spin is found again by lookup.
  ASSERT_TRUE(RunToDone(*machine, Done(), 1000000));
  EXPECT_EQ(cpu.r[0], 100u);
  EXPECT_EQ(rt.resumesTaken, 0u);

  vantor::CodeChanged();
  EXPECT_EQ(g_codeEpoch - before, 2u);
}

TEST_F(GuestCalls, AnInterpretedSelfLoopStopsAtTheLimitWithAResumePoint) {
  switches.Set("VANTOR_NO_BLOCKS");
  Runtime& rt = Attach();
  SH2& cpu = At("done");
  cpu.Advance(10, 0);
  Entry* found = Chain(Done()).front();
  EXPECT_EQ(found->native, nullptr);
  EXPECT_EQ(Master().resumeEntry, found);
  EXPECT_EQ(Master().resumeIndex, 0u);
  EXPECT_GE(cpu.cycles, 10u);
  EXPECT_LT(cpu.cycles, 13u) << "one pass past the limit at most";
  cpu.Advance(cpu.cycles + 10, cpu.cycles);
  EXPECT_EQ(rt.resumesTaken, 1u);
}

TEST_F(GuestCalls, ASyncPointBlockLeavesInsteadOfLooping) {
  switches.Set("VANTOR_NO_BLOCKS");
  vantor::Options options;
  options.syncPoints = {Done()};
  Runtime& rt = Attach(options);
  SH2& cpu = At("done");
  EXPECT_TRUE(vantor::Dispatch(cpu, 1000, &rt)); // the pause
  cpu.stopRequest = 0;
  const uint64_t before = cpu.cycles;
  EXPECT_TRUE(vantor::Dispatch(cpu, 1000, &rt));
  // One pass, then the next arrival at the sync point pauses again.
  EXPECT_EQ(Chain(Done()).front()->runs, 3u);
  EXPECT_EQ(cpu.stopRequest, 1);
  EXPECT_EQ(Master().resumeEntry, nullptr);
  EXPECT_EQ(cpu.cycles - before, 3u + 256u);
}

} // namespace
} // namespace dispatch_test
