// Interrupt requests raised by the test against a spinning guest program:
// priorities, masking, the entry sequence, and where requests are accepted.

#include <gtest/gtest.h>

#include <functional>

#include "interp_rig.h"

using namespace interp_test;

namespace {

// Mask 0 lets a request of level 1 or higher through. Tests that need another mask overwrite SR
// before raising the request.
struct InterruptRig : GuestRig {
  InterruptRig() : GuestRig("interp_interrupt") {
    cpu().vbr = At("vectors");
    cpu().sr = 0;
    cpu().pc = At("main");
  }
  // Entry pushes SR first and PC last on a stack that grows down, so index 0 is the PC and index 1
  // the SR. It is valid only until the handler moves R15.
  uint32_t Stacked(int i) { return Long(cpu().r[15] + 4 * i); }
};

struct PriorityCase {
  const char* what;
  std::function<void(SH2&)> raise;
  uint8_t source;
  uint8_t vector;
  const char* handler;
};

} // namespace

TEST(InterpInterrupt, HighestRequestWinsAndTiesGoToTheEarlierSource) {
  // The level is captured by value because the returned function runs after this call has ended.
  // SetExternalInterrupt refreshes the pending fields itself.
  auto external = [](uint8_t level) {
    return [level](SH2& cpu) { cpu.SetExternalInterrupt(level, 64); };
  };
  // These are plain register writes that leave the pending fields stale, so the cases call the
  // external helper after this one.
  auto divider = [](SH2& cpu, unsigned level) {
    cpu.DVCR = 3; // overflow with its interrupt enabled
    // The divider's level is the top four bits of IPRA; level 9 becomes 0x9000.
    cpu.IPRA = static_cast<uint16_t>(cpu.IPRA | level << 12);
    cpu.VCRDIV = 0x80 | 70; // only seven bits count
  };
  // Both channels share level 5, so only source order separates them. In CHCR, 4 is the interrupt
  // enable and 2 the end flag; a value of 6 requests an interrupt and 4 does not.
  auto dma = [](SH2& cpu, uint32_t chcr0, uint32_t chcr1) {
    cpu.IPRA = 5 << 8;
    cpu.dma[0].CHCR = chcr0;
    cpu.dma[1].CHCR = chcr1;
    cpu.VCRDMA0 = 71;
    cpu.VCRDMA1 = 72;
  };
  // Flags and enables use the same bit positions: 0x80 capture, 0x08 compare A, 0x04 compare B,
  // 0x02 overflow. Flags 0x0A therefore mean compare A with overflow, and both compares share
  // vector 74.
  auto timer = [](SH2& cpu, uint8_t flags, uint8_t enables) {
    cpu.IPRB = 6 << 8;
    cpu.FTCSR = flags;
    cpu.TIER = enables;
    cpu.VCRC = 73 << 8 | 74;
    cpu.VCRD = 75 << 8;
  };
  const PriorityCase cases[] = {
      {"external alone", external(8), 2, 64, "h_external_a"},
      {"external and divider at one level", [&](SH2& cpu) { divider(cpu, 8); external(8)(cpu); },
       2, 64, "h_external_a"},
      {"a higher divider beats the external line",
       [&](SH2& cpu) { divider(cpu, 9); external(8)(cpu); }, 3, 70, "h_divider"},
      {"both DMA channels: channel 0", [&](SH2& cpu) { dma(cpu, 6, 6); cpu.RecalcInterrupts(); },
       4, 71, "h_dma0"},
      {"channel 1 once channel 0's end flag is clear",
       [&](SH2& cpu) { dma(cpu, 4, 6); cpu.RecalcInterrupts(); }, 5, 72, "h_dma1"},
      {"capture before compare and overflow",
       [&](SH2& cpu) { timer(cpu, 0x8E, 0x8E); cpu.RecalcInterrupts(); }, 6, 73, "h_capture"},
      {"compare A before overflow",
       [&](SH2& cpu) { timer(cpu, 0x0A, 0x8E); cpu.RecalcInterrupts(); }, 7, 74, "h_compare"},
      {"compare B", [&](SH2& cpu) { timer(cpu, 0x04, 0x04); cpu.RecalcInterrupts(); }, 7, 74,
       "h_compare"},
      {"overflow", [&](SH2& cpu) { timer(cpu, 0x02, 0x02); cpu.RecalcInterrupts(); }, 8, 75,
       "h_overflow"},
      {"external beats the timer at one level",
       [&](SH2& cpu) { timer(cpu, 0x02, 0x02); external(6)(cpu); }, 2, 64, "h_external_a"},
      {"NMI beats everything", [&](SH2& cpu) { external(15)(cpu); cpu.SetNMI(); }, 1, 11, "h_nmi"},
  };
  for (const PriorityCase& c : cases) {
    InterruptRig rig;
    SH2& cpu = rig.cpu();
    c.raise(cpu);
    EXPECT_EQ(cpu.pendingSource, c.source) << c.what;
    EXPECT_EQ(cpu.pendingVector, c.vector) << c.what;
    EXPECT_EQ(cpu.interruptPending, 1) << c.what;
    // The step costs just the entry, so pc stands on the handler's first instruction, which has
    // not run yet.
    EXPECT_EQ(rig.Step(), 9u) << c.what;
    EXPECT_EQ(cpu.pc, rig.At(c.handler)) << c.what;
  }

  // A flag whose enable is off requests nothing.
  InterruptRig rig;
  timer(rig.cpu(), 0x02, 0x01);
  rig.cpu().RecalcInterrupts();
  EXPECT_EQ(rig.cpu().pendingLevel, 0);
  EXPECT_EQ(rig.cpu().interruptPending, 0);
}

TEST(InterpInterrupt, RequestsArePendingOnlyAboveTheMask) {
  struct Case {
    uint32_t mask;
    uint8_t level;
    bool pending;
  };
  // The level must exceed the mask: level 5 passes mask 4 but not mask 5. Level 0 means no
  // request, even with mask 0.
  const Case cases[] = {{15, 15, false}, {5, 5, false}, {4, 5, true}, {0, 1, true}, {0, 0, false}};
  for (const Case& c : cases) {
    InterruptRig rig;
    SH2& cpu = rig.cpu();
    // The mask occupies SR bits 4 to 7, so mask 4 is 0x40. It is set first because raising the
    // request compares against it.
    cpu.sr = c.mask << 4;
    cpu.SetExternalInterrupt(c.level, 64);
    EXPECT_EQ(cpu.interruptPending, c.pending) << "mask " << c.mask << " level " << int(c.level);
    rig.Step();
    EXPECT_EQ(cpu.pc == rig.At("h_external_a"), c.pending)
        << "mask " << c.mask << " level " << int(c.level);
  }

  // The NMI ignores the mask; accepting it sets the mask to 15, not 16.
  InterruptRig rig;
  SH2& cpu = rig.cpu();
  cpu.sr = 0xF0;
  cpu.SetNMI();
  EXPECT_EQ(cpu.interruptPending, 1);
  rig.Step();
  EXPECT_EQ(cpu.pc, rig.At("h_nmi"));
  EXPECT_EQ(cpu.sr, 0xF0u);
  // Acceptance has to clear the request, since a mask of 15 would not keep the NMI from entering
  // again.
  EXPECT_EQ(cpu.nmiRequest, 0);
  EXPECT_EQ(cpu.interruptPending, 0);
}

TEST(InterpInterrupt, LoweringTheMaskTakesTheRequestAfterTheNextInstruction) {
  InterruptRig rig;
  SH2& cpu = rig.cpu();
  cpu.pc = rig.At("lower_mask");
  cpu.sr = 0xF0;
  cpu.SetExternalInterrupt(5, 66);
  EXPECT_EQ(cpu.interruptPending, 0);
  ASSERT_TRUE(rig.RunTo("h_return"));
  // Instructions are 2 bytes long: LDC sits at +2 and the NOP at +4, so the handler returns to +6.
  // Level 5 exceeds the new mask 4.
  EXPECT_EQ(rig.Stacked(0), rig.At("lower_mask") + 6) << "taken after the NOP behind LDC";
  EXPECT_EQ(rig.Stacked(1), 0x40u) << "stacked SR carries the lowered mask";
}

TEST(InterpInterrupt, EntryPushesSrThenPcReadsTheVectorAndSetsTheMask) {
  InterruptRig rig;
  SH2& cpu = rig.cpu();
  rig.Step();
  rig.Step();
  const uint32_t interrupted = cpu.pc;
  // With level 10 the entry turns 0x303 into 0x3A3, changing only the four mask bits.
  cpu.sr = 0x303; // M, Q, S and T survive the entry
  cpu.SetExternalInterrupt(10, 66);
  const uint64_t activity = vantor::machine::g_activity;
  EXPECT_EQ(rig.Step(), 9u);
  EXPECT_GT(vantor::machine::g_activity, activity);
  EXPECT_EQ(cpu.pc, rig.At("h_return"));
  EXPECT_EQ(cpu.r[15], kStackTop - 8);
  EXPECT_EQ(rig.Stacked(0), interrupted) << "PC of the next instruction";
  EXPECT_EQ(rig.Stacked(1), 0x303u) << "SR before the mask changed";
  EXPECT_EQ(cpu.sr, 0x3A3u) << "mask set to the level";
  EXPECT_EQ(cpu.externalLevel, 0) << "acknowledged";
  EXPECT_EQ(cpu.interruptPending, 0);

  // The handler returns and the request is not taken a second time.
  ASSERT_TRUE(rig.RunTo("main"));
  // Twenty more steps give a request that was not acknowledged time to enter again, which would
  // raise R9 above 1.
  for (int i = 0; i < 20; ++i)
    rig.Step();
  EXPECT_EQ(cpu.r[9], 1u);
  EXPECT_EQ(cpu.sr, 0x303u);
  EXPECT_EQ(cpu.r[15], kStackTop);
}

// With the stack just above the vector entry, the pushed PC lands on the
// entry: the vector read that follows the pushes returns to the interrupted
// code itself.
TEST(InterpInterrupt, TheVectorIsReadAfterBothPushes) {
  InterruptRig rig;
  SH2& cpu = rig.cpu();
  const uint32_t entry = cpu.vbr + 4 * 66;
  // SR is pushed to entry + 4 and PC to entry. A vector read before the pushes would go to
  // h_return instead.
  cpu.r[15] = entry + 8;
  const uint32_t interrupted = cpu.pc;
  cpu.SetExternalInterrupt(3, 66);
  rig.Step();
  EXPECT_EQ(cpu.pc, interrupted);
  EXPECT_EQ(rig.Long(entry + 4), 0u) << "SR went to the word above";
}

TEST(InterpInterrupt, ControlRegisterMovesAndDelaySlotsHoldOffAcceptance) {
  const uint32_t forms = 24;
  // Each form takes 4 bytes, the tested instruction and the one after it. The last pass, i ==
  // forms, is the control case with an ordinary move.
  for (uint32_t i = 0; i <= forms; ++i) {
    InterruptRig rig;
    SH2& cpu = rig.cpu();
    const bool plain = i == forms;
    const uint32_t at = plain ? rig.At("accept_plain") : rig.At("accept_forms") + 4 * i;
    const uint32_t scratch = rig.At("scratch");
    rig.SetLong(scratch, cpu.vbr); // what the LDC.L forms load: keeps VBR, mask 0
    cpu.pc = at;
    cpu.r[2] = cpu.vbr;
    cpu.r[3] = scratch;
    cpu.r[5] = scratch + 32;
    // The form runs before the request is raised, so the first boundary offered to the interrupt
    // is the one right behind it. The pending check below shows that acceptance is delayed, not
    // that the request is missing.
    rig.Step();
    cpu.SetExternalInterrupt(3, 66);
    ASSERT_EQ(cpu.interruptPending, 1) << "form " << i;
    rig.Step();
    if (plain) {
      EXPECT_EQ(cpu.pc, rig.At("h_return")) << "a plain move accepts at once";
      EXPECT_EQ(rig.Stacked(0), at + 2);
      continue;
    }
    EXPECT_EQ(cpu.pc, at + 4) << "form " << i << ": the next instruction runs first";
    rig.Step();
    EXPECT_EQ(cpu.pc, rig.At("h_return")) << "form " << i;
    EXPECT_EQ(rig.Stacked(0), at + 4) << "form " << i;
  }

  InterruptRig rig;
  SH2& cpu = rig.cpu();
  cpu.pc = rig.At("branch_at");
  rig.Step();
  ASSERT_EQ(cpu.delaySlot, 1);
  cpu.SetExternalInterrupt(3, 66);
  rig.Step();
  EXPECT_EQ(cpu.pc, rig.At("branch_target")) << "the slot runs before the interrupt";
  EXPECT_EQ(cpu.r[8], 1u);
  rig.Step();
  EXPECT_EQ(cpu.pc, rig.At("h_return"));
  // The stacked PC must be the target: a return into the slot would have lost the branch.
  EXPECT_EQ(rig.Stacked(0), rig.At("branch_target"));
}

TEST(InterpInterrupt, SleepWaitsUntilARequestIsPendingAndReturnsPastIt) {
  InterruptRig rig;
  SH2& cpu = rig.cpu();
  cpu.pc = rig.At("sleep_at");
  // Sleeping uses up the time to the target in one go, while pc stays on the SLEEP.
  EXPECT_EQ(cpu.Advance(1000, 0), 1000u);
  EXPECT_EQ(cpu.pc, rig.At("sleep_at"));
  EXPECT_EQ(cpu.sleeping, 1);
  EXPECT_EQ(cpu.Advance(2000, 1000), 2000u) << "still asleep";
  cpu.SetExternalInterrupt(3, 66);
  // Advance was called directly above, so the rig's count is brought level; otherwise Step would
  // start again from cycle 0.
  rig.total = 2000;
  EXPECT_EQ(rig.Step(), 9u) << "wakes and takes the request in one step";
  EXPECT_EQ(cpu.sleeping, 0);
  EXPECT_EQ(cpu.pc, rig.At("h_return"));
  // Waking moves pc past the SLEEP before the entry pushes it, so RTE does not put the processor
  // back to sleep.
  EXPECT_EQ(rig.Stacked(0), rig.At("after_sleep"));
  ASSERT_TRUE(rig.RunTo("end"));
  EXPECT_EQ(cpu.r[9], 1u);
  EXPECT_EQ(cpu.r[8], 1u);
}
