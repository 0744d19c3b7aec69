// SMPC commands: their delays through the scheduler, the effect of each
// command on the processors, the sound CPU and the clock, and the register
// writes that store, trigger or are ignored.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "machine/machine.h"
#include "smpc_fixture.h"

using namespace vantor::machine;

namespace {

// The due time is fixed when the command is written, and the effect and result appear only once
// the scheduler gets there. Commands with no effect of their own, such as 0x00 and 0xFF, still
// take the 240 cycles.
TEST_F(SmpcTest, CommandsCompleteAfterTheirDelay) {
  struct Case {
    uint8_t command;
    uint64_t delay;
  } const cases[] = {
      {0x02, 240},    {0x03, 240},    {0x06, 240},    {0x07, 240},    {0x0D, 200000},
      {0x0E, 200000}, {0x0F, 200000}, {0x10, 240},    {0x17, 240},    {0x18, 240},
      {0x19, 240},    {0x1A, 240},    {0x00, 240},    {0x0C, 240},    {0xFF, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    // Called again by hand so that each case starts from a freshly reset machine instead of the
    // previous case's leftovers.
    SetUp();
    RunTo(m(), 1000); // a command issued at a time that is not the start
    // RunTo may stop a little past 1000, so the actual time is read back.
    const uint64_t issued = m().now;
    Issue(c.command);
    EXPECT_EQ(m().smpc.commandDue, issued + c.delay);
    EXPECT_EQ(m().smpcCommands[c.command], 1u);
    const uint64_t done = Complete();
    EXPECT_GE(done, issued + c.delay);
    // Time moves in whole steps and may overshoot. With issue at 1000 and a delay of 240,
    // completion may fall from 1240 to 1247.
    EXPECT_LT(done, issued + c.delay + 8) << "completes at its due time, give or take an instruction";
    if (c.command != 0x0D) { // the system reset clears the whole record
      EXPECT_EQ(m().smpc.oreg[31], c.command);
      EXPECT_EQ(m().smpc.sf, 0);
    }
    EXPECT_EQ(m().smpcCommands[c.command], 1u) << "counted once, when issued";
  }
}

// Each case first sets up a state that the command has to change or leave alone, then looks at it
// right after completion. Register values such as 42 are markers: zero afterwards means the
// processor was reset, 42 means it was not.
TEST_F(SmpcTest, EachCommandsEffect) {
  struct Case {
    const char* name;
    uint8_t command;
    std::function<void(Machine&)> before;
    std::function<void(Machine&)> check;
  } const cases[] = {
      {"slave on resets the slave into the ROM's vectors", 0x02,
       [](Machine& m) {
         // None of these values can pass the check below, so the reset has to replace them all.
         m.slave.pc = 0;
         m.slave.r[3] = 42;
         m.slaveOffset = 77;
       },
       [](Machine& m) {
         EXPECT_TRUE(m.slaveOn);
         EXPECT_EQ(m.slave.pc, IdleLoop());
         EXPECT_EQ(m.slave.r[15], kStackTop);
         EXPECT_EQ(m.slave.r[3], 0u);
         EXPECT_EQ(m.slaveOffset, 0u);
       }},
      {"slave on leaves a running slave alone", 0x02,
       [](Machine& m) {
         m.slaveOn = true;
         // A slave that is already on may run while the command is pending, so it needs valid code
         // to execute. The idle loop leaves R3 alone.
         m.slave.pc = IdleLoop();
         m.slave.r[3] = 42;
       },
       [](Machine& m) {
         EXPECT_TRUE(m.slaveOn);
         EXPECT_EQ(m.slave.r[3], 42u);
       }},
      {"slave off", 0x03,
       [](Machine& m) {
         m.slaveOn = true;
         m.slave.pc = IdleLoop();
       },
       [](Machine& m) { EXPECT_FALSE(m.slaveOn); }},
      {"sound on resets the 68000", 0x06,
       [](Machine& m) {
         // The 68000 takes its start address from the long at offset 4 of its vectors, here in
         // sound RAM.
         PutLong(m.soundRam.data() + 4, 0x1000);
         m.m68k.d[3] = 42;
         m.soundDebt = 99;
       },
       [](Machine& m) {
         EXPECT_TRUE(m.soundOn);
         EXPECT_EQ(m.m68k.pc, 0x1000u);
         EXPECT_EQ(m.m68k.d[3], 0u);
         EXPECT_EQ(m.soundDebt, 0u);
       }},
      {"sound on leaves a running 68000 alone", 0x06,
       [](Machine& m) {
         m.soundOn = true;
         m.m68k.d[3] = 42;
       },
       [](Machine& m) {
         EXPECT_TRUE(m.soundOn);
         EXPECT_EQ(m.m68k.d[3], 42u);
       }},
      {"sound off", 0x07, [](Machine& m) { m.soundOn = true; },
       [](Machine& m) { EXPECT_FALSE(m.soundOn); }},
      {"set system memory from IREG0-3", 0x17,
       [](Machine& m) {
         // Seven different values are loaded but only the first four may be copied.
         const uint8_t values[7] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
         std::memcpy(m.smpc.ireg, values, sizeof values);
       },
       [](Machine& m) {
         const uint8_t expected[4] = {0x11, 0x22, 0x33, 0x44};
         EXPECT_EQ(std::memcmp(m.smpc.smem, expected, 4), 0);
       }},
      {"NMI request", 0x18, [](Machine&) {},
       [](Machine& m) {
         // The NMI goes to the master alone. Level 16 ranks above the 15 levels that the SR mask
         // can hold back.
         EXPECT_EQ(m.master.nmiRequest, 1);
         EXPECT_EQ(m.master.pendingLevel, 16);
         EXPECT_EQ(m.slave.nmiRequest, 0);
       }},
      {"reset enable", 0x19, [](Machine&) {}, [](Machine& m) { EXPECT_FALSE(m.smpc.resetDisabled); }},
      {"reset disable", 0x1A, [](Machine& m) { m.smpc.resetDisabled = false; },
       [](Machine& m) { EXPECT_TRUE(m.smpc.resetDisabled); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.before(m());
    Issue(c.command);
    Complete();
    c.check(m());
  }
}

TEST_F(SmpcTest, CommandsWithoutAnEffectTouchOnlyTheirResult) {
  for (uint8_t command : {0x00, 0x01, 0x08, 0x0C, 0x11, 0x16, 0x1B, 0x80, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(command));
    SetUp();
    // Gives each output register its own number, so a stray write to one of them shows.
    for (int i = 0; i < 32; ++i)
      m().smpc.oreg[i] = static_cast<uint8_t>(i);
    // Non-zero parameters that have to come through unchanged.
    m().smpc.ireg[0] = 1;
    m().smpc.ireg[1] = 0x08;
    Issue(command);
    // Copied after Issue, so it already contains SF and the due time. Completion may then change
    // just three fields: the result in OREG31, SF and commandDue.
    SmpcState expected = m().smpc;
    const bool slaveOn = m().slaveOn, soundOn = m().soundOn;
    Complete();
    expected.oreg[31] = command;
    expected.sf = 0;
    expected.commandDue = 0;
    EXPECT_EQ(std::memcmp(&m().smpc, &expected, sizeof expected), 0);
    EXPECT_EQ(m().slaveOn, slaveOn);
    EXPECT_EQ(m().soundOn, soundOn);
    EXPECT_EQ(m().master.nmiRequest, 0);
  }
}

// The last case asks for the clock that is already set, and the same resets and NMI are still
// expected.
TEST_F(SmpcTest, ClockChangesResetTheDevicesAndRaiseAnNmi) {
  struct Case {
    uint8_t command;
    bool from352, to352;
    uint32_t rate;
    uint32_t lineCycles;
  } const cases[] = {
      {0x0E, false, true, 28636364, 1820},
      {0x0F, true, false, 26846591, 1708},
      {0x0E, true, true, 28636364, 1820},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    SetUp();
    m().SetClock(c.from352);
    // The slave, the interrupt mask and the SCU timer are all moved away from the values checked
    // below, so the clock change has to put them back.
    m().slaveOn = true;
    m().slave.pc = IdleLoop();
    m().scu.ims = 0;
    m().scu.timerEnable = true;
    Issue(c.command);
    Complete();
    EXPECT_FALSE(m().slaveOn);
    EXPECT_EQ(m().clock352, c.to352);
    EXPECT_EQ(m().clockRate, c.rate);
    EXPECT_EQ(m().scu.ims, 0xBFFFu);
    EXPECT_FALSE(m().scu.timerEnable);
    EXPECT_EQ(m().vdp.line, 0);
    // The first phase is counted from the moment the change completes, not from the time the
    // command was issued.
    EXPECT_EQ(m().vdp.nextPhase, m().now + m().vdp.phaseCycles[0]) << "video timing restarted";
    EXPECT_EQ(m().master.nmiRequest, 1);
    EXPECT_EQ(m().master.pendingLevel, 16);
  }
}

TEST_F(SmpcTest, SystemResetIsASoftReset) {
  // Marks work RAM and moves the registers and flags away from their reset values, so that what is
  // kept can be told from what is cleared.
  m().highRam[0x1234] = 0x5A;
  m().master.vbr = 0x06000000;
  m().slaveOn = true;
  m().slave.pc = IdleLoop();
  m().soundOn = true;
  m().smpc.smem[0] = 7;
  m().smpc.resetDisabled = false;
  Issue(0x0D);
  const uint64_t issued = m().now;
  Complete();
  EXPECT_GE(m().now, issued + 200000) << "time goes on";
  const SmpcState initial = SmpcInitial();
  // The whole record is compared, so unlike the other commands this one leaves no result in
  // OREG31.
  EXPECT_EQ(std::memcmp(&m().smpc, &initial, sizeof initial), 0);
  EXPECT_EQ(m().highRam[0x1234], 0x5A) << "work RAM survives a soft reset";
  EXPECT_EQ(m().master.vbr, 0u);
  // The reset reads the vectors from ROM again, and they lead back to the idle loop still held in
  // work RAM.
  EXPECT_EQ(m().master.pc, IdleLoop());
  EXPECT_FALSE(m().slaveOn);
  EXPECT_FALSE(m().soundOn);
  EXPECT_EQ(m().smpcCommands[0x0D], 1u) << "the counters survive";
}

// Each case applies its one expected change to a copy of the record and compares all of it, so a
// write that spills into another field fails. Input registers sit at odd addresses: offset 0x0D is
// (0x0D - 1) / 2 = 6, and 0x83 wraps to 3, which is IREG1.
TEST_F(SmpcTest, RegisterWritesStoreOnlyTheirOwnField) {
  struct Case {
    uint32_t address;
    int size;
    uint8_t value;
    std::function<void(SmpcState&)> expect; // the record's change, nothing else
  } const cases[] = {
      {0x0100001, 1, 0x91, [](SmpcState& s) { s.ireg[0] = 0x91; }},
      {0x0100003, 1, 0x92, [](SmpcState& s) { s.ireg[1] = 0x92; }},
      {0x0100005, 1, 0x93, [](SmpcState& s) { s.ireg[2] = 0x93; }},
      {0x0100007, 1, 0x94, [](SmpcState& s) { s.ireg[3] = 0x94; }},
      {0x0100009, 1, 0x95, [](SmpcState& s) { s.ireg[4] = 0x95; }},
      {0x010000B, 1, 0x96, [](SmpcState& s) { s.ireg[5] = 0x96; }},
      {0x010000D, 1, 0x97, [](SmpcState& s) { s.ireg[6] = 0x97; }},
      {0x010000C, 2, 0x98, [](SmpcState& s) { s.ireg[6] = 0x98; }}, // word: the odd register
      {0x0100083, 1, 0x99, [](SmpcState& s) { s.ireg[1] = 0x99; }}, // mirrored every 0x80
      {0x010000F, 1, 0x9A, [](SmpcState&) {}},                      // past IREG6
      {0x0100075, 1, 0xA1, [](SmpcState& s) { s.pdr1 = 0xA1; }},
      {0x0100077, 1, 0xA2, [](SmpcState& s) { s.pdr2 = 0xA2; }},
      {0x0100079, 1, 0xA3, [](SmpcState& s) { s.ddr1 = 0xA3; }},
      {0x010007B, 1, 0xA4, [](SmpcState& s) { s.ddr2 = 0xA4; }},
      {0x010007D, 1, 0xA5, [](SmpcState& s) { s.iosel = 0xA5; }},
      {0x010007E, 2, 0xA6, [](SmpcState& s) { s.exle = 0xA6; }},
      {0x0100063, 1, 0x00, [](SmpcState& s) { s.sf = 1; }}, // any value sets SF
      {0x0100021, 1, 0xB1, [](SmpcState&) {}},              // OREG0 is read-only
      {0x010005F, 1, 0xB2, [](SmpcState&) {}},              // OREG31 too
      {0x0100061, 1, 0xB3, [](SmpcState&) {}},              // SR too
      {0x010001D, 1, 0xB4, [](SmpcState&) {}},              // next to COMREG
      {0x0100071, 1, 0xB5, [](SmpcState&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    SetUp();
    SmpcState expected = m().smpc;
    c.expect(expected);
    // A word write carries 0x55 in its high byte, which must be dropped: 0x5598 stores 0x98.
    if (c.size == 1)
      m().BusWrite8(c.address, c.value);
    else
      m().BusWrite16(c.address, static_cast<uint16_t>(0x5500 | c.value));
    EXPECT_EQ(std::memcmp(&m().smpc, &expected, sizeof expected), 0);
    // No case here writes COMREG, so none may start a command.
    EXPECT_EQ(m().smpc.commandDue, 0u);
  }
}

TEST_F(SmpcTest, ResetRestoresTheRecord) {
  m().BusWrite8(0x0100003, 0x55);
  m().BusWrite8(0x0100075, 0x55);
  // Leaves SF set and a command pending; the reset has to drop both along with the stored
  // registers.
  Issue(0x19);
  m().Reset(true);
  const SmpcState initial = SmpcInitial();
  EXPECT_EQ(std::memcmp(&m().smpc, &initial, sizeof initial), 0);
  EXPECT_EQ(m().BusRead8(0x0100061), 0x80u);
  EXPECT_EQ(m().BusRead8(0x0100063), 0x00u);
}

} // namespace
