// The SCU's register view and its interrupt controller: which raised source
// reaches the master, with what level and vector, what taking it does, the
// sound chip's request line, and reset.

#include <gtest/gtest.h>

#include <initializer_list>

#include "machine/machine.h"
#include "machine_fixture.h"

using namespace vantor::machine;

namespace {

// Byte offsets into the SCU's register block. The bus address 0x5FE00A0 used further down reaches
// the same mask register as kIms.
constexpr uint32_t kIms = 0xA0, kIst = 0xA4;

using ScuRegisters = MachineTest;
using ScuInterrupts = MachineTest;

TEST_F(ScuRegisters, WritesSetTheirFieldsAndReadBackRaw) {
  struct Case {
    uint32_t offset;
    uint32_t value;
    uint32_t reads;
  } const cases[] = {
      {0x90, 0xFFFFFFFF, 0xFFFFFFFF}, // T0C
      {0x94, 0x12345678, 0x12345678}, // T1S
      {0x98, 0x00000101, 0x00000101}, // T1MD
      {0x7C, 0x00001234, 0},          // DSTA reads 0
      {0xC8, 0xDEADBEEF, 4},          // version
      {0x80, 0xCAFEF00D, 0xCAFEF00D}, // DSP program control: stored only
      {0xFC, 0x00000001, 0x00000001},
      {0xA0, 0xFFFFFFFF, 0x0000BFFF}, // IMS keeps its writable bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    m().ScuWrite(c.offset, c.value);
    EXPECT_EQ(m().ScuRead(c.offset), c.reads);
    // Offsets count bytes but the raw file is indexed by 32-bit word, so 0x90 is entry 36. DSTA
    // shows the difference between the two views: it reads 0 while its raw entry holds 0x1234.
    EXPECT_EQ(m().scu.registers[c.offset / 4], c.value) << "the raw file keeps what was written";
  }
  // These fields were decoded from the table's writes, so the checks depend on the loop having
  // run. T0C keeps 10 bits of all ones, giving 0x3FF; T1S keeps the low bits of 0x12345678, giving
  // 0x078.
  EXPECT_EQ(m().scu.timer0Compare, 0x3FF);
  EXPECT_EQ(m().scu.timer1Reload, 0x078);
  EXPECT_TRUE(m().scu.timerEnable);
  EXPECT_TRUE(m().scu.timer1Mode);
  // Bit 0 enables the timers and bit 8 selects the mode. Writing each bit alone shows that one
  // write updates both fields and that neither sticks from the write before.
  m().ScuWrite(0x98, 0x100);
  EXPECT_FALSE(m().scu.timerEnable);
  EXPECT_TRUE(m().scu.timer1Mode);
  m().ScuWrite(0x98, 0x001);
  EXPECT_TRUE(m().scu.timerEnable);
  EXPECT_FALSE(m().scu.timer1Mode);
}

TEST_F(ScuRegisters, WritingIstClearsOnlyTheZeroBits) {
  m().scu.ist = 0x3FFF;
  // The written value is ANDed into IST: 0x3FFF & 0xFFFFFFFE leaves 0x3FFE. The ones in the upper
  // bits set nothing.
  m().ScuWrite(kIst, 0xFFFFFFFE);
  EXPECT_EQ(m().ScuRead(kIst), 0x3FFEu);
  m().ScuWrite(kIst, 0);
  EXPECT_EQ(m().ScuRead(kIst), 0u);
}

// A raise delivers at once when nothing is in delivery, so urgency only decides between sources
// that are already waiting. With 13 raised before 2, source 13 goes at level 2 and source 2 stays
// in IST despite its level 13. Delivery clears the source's own IST bit, so istAfter lists just
// those left behind. Mask 0xBFFF has bit 14 clear, yet source 14 is still not delivered.
TEST_F(ScuInterrupts, TheMostUrgentUnmaskedSourceReachesTheMaster) {
  struct Case {
    const char* name;
    uint32_t ims;
    std::initializer_list<uint32_t> raised; // in this order
    bool unmaskAfter;                       // then write IMS 0
    uint8_t level, vector;                  // at the master; 0 = nothing delivered
    uint32_t istAfter;
  } const cases[] = {
      {"V-blank in", 0, {0}, false, 15, 0x40, 0},
      {"sprite draw end", 0, {13}, false, 2, 0x4D, 0},
      {"source 2, then 13, which waits", 0, {2, 13}, false, 13, 0x42, 1u << 13},
      {"the first raised goes while none is in delivery", 0, {13, 2}, false, 2, 0x4D, 1u << 2},
      {"the lowest bit of those pending at unmasking", 0xBFFF, {13, 2, 7}, true, 13, 0x42,
       1u << 7 | 1u << 13},
      {"system manager before pad at the same level", 0xBFFF, {8, 7}, true, 8, 0x47, 1u << 8},
      {"masked sources wait in IST", 0xBFFF, {0, 3, 13}, false, 0, 0, 1u << 0 | 1u << 3 | 1u << 13},
      {"only the unmasked one goes", ~(1u << 9) & 0xBFFF, {0, 9}, false, 6, 0x49, 1u << 0},
      {"source 14 stays out of delivery unmasked", 0xBFFF, {14}, true, 0, 0, 1u << 14},
      {"sources above 13 are never delivered", 0, {14, 15, 20}, false, 0, 0,
       1u << 14 | 1u << 15 | 1u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest runs SetUp once per test, not per case. Without this call a delivery left over from
    // one case would hold back the next case's sources.
    SetUp();
    // The mask has to be in place before the raises, because an unmasked source is delivered
    // inside ScuRaise.
    m().ScuWrite(kIms, c.ims);
    for (uint32_t bit : c.raised)
      m().ScuRaise(bit);
    if (c.unmaskAfter)
      m().ScuWrite(kIms, 0);
    EXPECT_EQ(m().master.externalLevel, c.level);
    EXPECT_EQ(m().master.externalVector, c.vector);
    // The SCU keeps its own record of the level in delivery, and it must agree with what the
    // master holds.
    EXPECT_EQ(m().scu.deliveredLevel, c.level);
    EXPECT_EQ(m().scu.ist, c.istAfter);
    EXPECT_EQ(m().slave.externalLevel, 0) << "the slave gets no SCU interrupts";
  }
}

TEST_F(ScuInterrupts, ALevelTableEntryPerSource) {
  // The levels never rise with the bit number, so taking the lowest pending bit also takes the
  // highest level. Sources 7 and 8 share level 8, and 9 and 10 share level 6; there the lower bit
  // goes first and the vector tells them apart.
  const uint8_t levels[14] = {15, 14, 13, 12, 11, 10, 9, 8, 8, 6, 6, 5, 3, 2};
  for (uint32_t bit = 0; bit < 14; ++bit) {
    SCOPED_TRACE(bit);
    SetUp();
    m().ScuWrite(kIms, 0);
    m().ScuRaise(bit);
    EXPECT_EQ(m().master.externalLevel, levels[bit]);
    EXPECT_EQ(m().master.externalVector, 0x40 + bit);
  }
}

TEST_F(ScuInterrupts, UnmaskingDeliversAWaitingSourceAtOnce) {
  m().ScuRaise(3);
  EXPECT_EQ(m().master.externalLevel, 0) << "masked after reset";
  EXPECT_EQ(m().ScuRead(kIst), 1u << 3);
  // Goes through the bus instead of ScuWrite, so the address mapping is covered too. All sources
  // but 3 stay masked, and delivery happens within the write, without running the machine.
  m().BusWrite32(0x5FE00A0, ~(1u << 3));
  EXPECT_EQ(m().master.externalLevel, 12);
  EXPECT_EQ(m().master.externalVector, 0x43);
  EXPECT_EQ(m().ScuRead(kIst), 0u);
}

// IST has one bit per source and keeps no count, so the second raise is absorbed by the first.
TEST_F(ScuInterrupts, ASourceRaisedTwiceBeforeDeliveryIsDeliveredOnce) {
  m().ScuRaise(4);
  m().ScuRaise(4);
  m().ScuWrite(kIms, 0);
  EXPECT_EQ(m().master.externalVector, 0x44);
  m().AcknowledgeExternalInterrupt(m().master);
  // The acknowledge masked every source, so the mask must be reopened here; otherwise a leftover
  // request would stay hidden and the check would prove nothing.
  m().ScuWrite(kIms, 0);
  EXPECT_EQ(m().master.externalLevel, 0) << "nothing left to deliver";
  EXPECT_EQ(m().scu.deliveredLevel, 0);
}

TEST_F(ScuInterrupts, TakingTheInterruptMasksEverythingUntilImsIsWritten) {
  SH2& cpu = m().master;
  cpu.sr = 0; // mask 0: every request is accepted
  cpu.vbr = 0x06000000;
  // Interrupt entry on the SH-2 pushes SR and PC through r15, so the stack pointer must lie in
  // RAM.
  cpu.r[15] = 0x06002000;
  cpu.pc = 0x06004000;
  for (uint32_t vector : {0x42u, 0x4Du}) { // handler addresses in the vector table
    // The vector is part of the handler address, so pc shows which vector was taken: 0x4D leads to
    // 0x0600504D.
    const uint32_t handler = 0x06005000 + vector;
    m().BusWrite32(cpu.vbr + 4 * vector, handler);
  }
  m().ScuWrite(kIms, 0);
  // Source 13 goes out first because nothing is in delivery yet, which leaves source 2 waiting
  // when the interrupt is taken.
  m().ScuRaise(13);
  m().ScuRaise(2);
  ASSERT_EQ(cpu.interruptPending, 1);
  ASSERT_EQ(cpu.pendingVector, 0x4D);
  cpu.TakeInterrupt();
  EXPECT_EQ(cpu.pc, 0x06005000u + 0x4D);
  // The mask field in SR, bits 4 to 7, takes the level of the accepted request, here source 13's
  // level 2.
  EXPECT_EQ(cpu.sr >> 4 & 0xF, 2u);
  EXPECT_EQ(m().ScuRead(kIms), 0xBFFFu);
  EXPECT_EQ(m().scu.deliveredLevel, 0);
  EXPECT_EQ(cpu.externalLevel, 0) << "the request is not taken twice";
  EXPECT_EQ(m().ScuRead(kIst), 1u << 2) << "source 2 still pending";

  m().ScuRaise(0); // a new source while everything is masked waits too
  EXPECT_EQ(cpu.externalLevel, 0);
  // IST holds bits 0 and 2 at this point. Reopening the mask sends source 0 and leaves bit 2
  // behind.
  m().ScuWrite(kIms, 0);
  EXPECT_EQ(cpu.externalLevel, 15) << "the most urgent pending source goes next";
  EXPECT_EQ(cpu.externalVector, 0x40);
  EXPECT_EQ(m().ScuRead(kIst), 1u << 2);
}

TEST_F(ScuInterrupts, TheSlaveTakingItsOwnRequestLeavesTheScuAlone) {
  m().ScuWrite(kIms, 0);
  m().ScuRaise(0);
  m().slave.SetExternalInterrupt(6, 0x43); // the video timing's request to the slave
  // The acknowledge must tell the processors apart. Treated as the master's, it would set IMS to
  // 0xBFFF and clear deliveredLevel while the master's request was still standing.
  m().AcknowledgeExternalInterrupt(m().slave);
  EXPECT_EQ(m().slave.externalLevel, 0);
  EXPECT_EQ(m().scu.deliveredLevel, 15);
  EXPECT_EQ(m().ScuRead(kIms), 0u);
  EXPECT_EQ(m().master.externalLevel, 15);
}

// The line drives source 6, with level 9 and vector 0x46, and a request comes from a change to
// high. A fall clears the waiting IST bit; once delivered, that bit is already gone, so the
// master's request stands.
TEST_F(ScuInterrupts, TheSoundRequestLineFollowsItsState) {
  struct Case {
    const char* name;
    uint32_t ims;
    std::initializer_list<bool> line;
    uint32_t ist;
    uint8_t level;
  } const cases[] = {
      {"a rise is delivered", 0, {true}, 0, 9},
      {"a rise while masked waits", 0xBFFF, {true}, 1u << 6, 0},
      {"a fall before delivery withdraws it", 0xBFFF, {true, false}, 0, 0},
      {"a fall after delivery changes nothing", 0, {true, false}, 0, 9},
      {"the same state twice is one request", 0xBFFF, {true, true}, 1u << 6, 0},
      {"a line that stays low raises nothing", 0, {false}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    m().ScuWrite(kIms, c.ims);
    for (bool state : c.line)
      m().chip->mainCpuLine(state);
    EXPECT_EQ(m().scu.ist, c.ist);
    EXPECT_EQ(m().master.externalLevel, c.level);
    if (c.level != 0) {
      EXPECT_EQ(m().master.externalVector, 0x46);
    }
  }
}

TEST_F(ScuInterrupts, ResetClearsTheRecordAndBothRequests) {
  m().ScuWrite(kIms, 0);
  m().ScuRaise(1);
  m().ScuWrite(0x90, 7);
  m().ScuWrite(0x98, 1);
  m().ScuWrite(0x0C, 0);
  m().scu.timer1Due = 99;
  // This request did not come from the SCU's sources, but ScuReset has to withdraw it as well.
  m().slave.SetExternalInterrupt(2, 0x41);
  m().ScuReset();
  EXPECT_EQ(m().scu.ist, 0u);
  // Reset leaves every source masked, so IMS reads 0xBFFF and not 0.
  EXPECT_EQ(m().ScuRead(kIms), 0xBFFFu);
  EXPECT_EQ(m().scu.deliveredLevel, 0);
  EXPECT_EQ(m().scu.timer0Compare, 0);
  EXPECT_FALSE(m().scu.timerEnable);
  EXPECT_EQ(m().scu.timer1Due, 0u);
  EXPECT_EQ(m().ScuRead(0x90), 0u);
  EXPECT_EQ(m().master.externalLevel, 0);
  EXPECT_EQ(m().slave.externalLevel, 0);
  // The channels have nonzero reset values, so simply zeroing the whole record would not pass.
  for (const ScuDmaChannel& channel : m().scu.dma) {
    EXPECT_EQ(channel.readStep, 4u);
    EXPECT_EQ(channel.writeStep, 2u);
    EXPECT_EQ(channel.startFactor, 7);
    EXPECT_FALSE(channel.enabled);
  }
}

} // namespace
