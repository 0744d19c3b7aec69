// The SMPC's interrupt-back: the pad data of both ports, the status report
// with its clock, continuation and break requests, the wait for the frame
// point, and the end of an interrupt-back at V-blank in.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "smpc_fixture.h"

using namespace vantor::machine;

namespace {

constexpr uint32_t kSystemManager = 1u << 7; // the SCU source of the interrupt-back

// Tests with a case table call SetUp() again for each case and count on starting from a freshly
// reset machine, without the registers or report state of the case before.
class SmpcReports : public SmpcTest {
protected:
  // An interrupt-back with the given IREG0 and IREG1, run to completion.
  void InterruptBack(uint8_t ireg0, uint8_t ireg1) {
    m().BusWrite8(0x0100001, ireg0);
    m().BusWrite8(0x0100003, ireg1);
    m().BusWrite8(0x0100005, 0xF0);
    Issue(0x10);
    Complete();
  }

  // Reads over the bus, as a program would. The registers sit on odd addresses two bytes apart:
  // OREG0 is at 0x0100021 and OREG31 at 0x010005F, just below SR.
  std::vector<uint8_t> Oregs(int from, int count) {
    std::vector<uint8_t> bytes;
    for (int i = from; i < from + count; ++i)
      bytes.push_back(static_cast<uint8_t>(m().BusRead8(0x0100021 + 2 * i)));
    return bytes;
  }
  uint32_t Sr() { return m().BusRead8(0x0100061); }
  // SF reads 1 from a request until that request has been carried out, then 0.
  uint32_t Sf() { return m().BusRead8(0x0100063); }

  // Each port takes four registers: the two bytes 0xF1 0x02, then its two data bytes. The other 24
  // must read 0xFF, and that includes OREG31, which holds the command number after a status
  // report.
  void ExpectPadData(uint8_t first0, uint8_t second0, uint8_t first1, uint8_t second1) {
    const std::vector<uint8_t> expected = {0xF1, 0x02, first0, second0, 0xF1, 0x02, first1, second1};
    EXPECT_EQ(Oregs(0, 8), expected);
    EXPECT_EQ(Oregs(8, 24), std::vector<uint8_t>(24, 0xFF));
  }
};

// The data bytes are the pad word inverted, high byte first, with the low three bits forced to 1.
// Start is 0x0800, which inverts to 0xF7FF and reads as 0xF7, 0xFF; 0xFFF8 gives 0x00, 0x07, and
// 0x0007 gives 0xFF, 0xFF.
TEST_F(SmpcReports, PadDataOfBothPorts) {
  struct Case {
    const char* name;
    uint16_t pad0, pad1;
    uint8_t bytes[4]; // the data bytes of port 0, then port 1
  } const cases[] = {
      {"nothing pressed", 0x0000, 0x0000, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"Start", 0x0800, 0x0000, {0xF7, 0xFF, 0xFF, 0xFF}},
      {"directions on port 1", 0x0000, 0xF000, {0xFF, 0xFF, 0x0F, 0xFF}},
      {"Right, Left, Down, Up one per port", 0x8000 | 0x2000, 0x4000 | 0x1000, {0x5F, 0xFF, 0xAF, 0xFF}},
      {"A, B and C", 0x0400 | 0x0100 | 0x0200, 0x0400, {0xF8, 0xFF, 0xFB, 0xFF}},
      {"R and L", 0x0080, 0x0008, {0xFF, 0x7F, 0xFF, 0xF7}},
      {"X, Y and Z", 0x0040 | 0x0020, 0x0010, {0xFF, 0x9F, 0xFF, 0xEF}},
      {"everything", 0xFFF8, 0xFFF8, {0x00, 0x07, 0x00, 0x07}},
      {"the three low bits always read released", 0x0007, 0xFFFF, {0xFF, 0xFF, 0x00, 0x07}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::vector<int> asked;
    // The reader borrows the case and the list by reference, so it may only be called within this
    // iteration. The list shows that each port is asked exactly once, port 0 first.
    m().readPad = [&](int port) {
      asked.push_back(port);
      return port == 0 ? c.pad0 : c.pad1;
    };
    InterruptBack(0x00, 0x08);
    ExpectPadData(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]);
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_EQ(Sr(), 0xC0u);
    EXPECT_EQ(Sf(), 0u);
    EXPECT_NE(m().scu.ist & kSystemManager, 0u);
    EXPECT_FALSE(m().smpc.reportActive) << "all data fit in one report";
  }
}

// With readPad left unset, the 0xF1 0x02 bytes still appear, so a program sees two pads with
// nothing pressed and not two empty ports.
TEST_F(SmpcReports, WithoutAPadReaderBothPortsHoldReleasedPads) {
  InterruptBack(0x00, 0x08);
  ExpectPadData(0xFF, 0xFF, 0xFF, 0xFF);
  EXPECT_EQ(Sr(), 0xC0u);
}

// The low half of SR repeats bits 4 to 7 of IREG1, and the high half tells the kind of report:
// 0xC0 for pad data, 0x40 for status alone, 0x60 for status with pad data to follow. For example,
// IREG1 0x52 has bit 3 clear, so no pad data follow, and with IREG0 1 it gives 0x45.
TEST_F(SmpcReports, PortModesShowInTheStatusRegister) {
  struct Case {
    uint8_t ireg0, ireg1;
    uint32_t sr;
  } const cases[] = {
      {0x00, 0x08, 0xC0}, {0x00, 0x18, 0xC1}, {0x00, 0x38, 0xC3}, {0x00, 0x48, 0xC4},
      {0x00, 0xF8, 0xCF}, {0x00, 0x9A, 0xC9}, {0x01, 0x02, 0x40}, {0x01, 0x0A, 0x60},
      {0x01, 0xFA, 0x6F}, {0x01, 0x52, 0x45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ireg1));
    SetUp();
    InterruptBack(c.ireg0, c.ireg1);
    EXPECT_EQ(Sr(), c.sr);
  }
}

// The date is in BCD except for OREG3, which packs the weekday (Sunday is 0) above the month as a
// plain hex digit: a Friday in December is 0x5C. The 2100 case checks the century rule, since
// counting 2100 as a leap year would show 29 February.
TEST_F(SmpcReports, StatusReportTellsTheTimeAndTheConsole) {
  struct Case {
    const char* name;
    bool clock;
    uint64_t seconds;
    uint8_t date[7]; // OREG1-7
  } const cases[] = {
      {"no clock: 1996-01-01, a Monday", false, 0, {0x19, 0x96, 0x11, 0x01, 0x00, 0x00, 0x00}},
      {"1970-01-01, a Thursday", true, 0, {0x19, 0x70, 0x41, 0x01, 0x00, 0x00, 0x00}},
      {"1999-12-31 23:59:59, a Friday", true, 946684799, {0x19, 0x99, 0x5C, 0x31, 0x23, 0x59, 0x59}},
      {"2000-02-29 07:08:09, a Tuesday", true, 951808089, {0x20, 0x00, 0x22, 0x29, 0x07, 0x08, 0x09}},
      {"2024-02-29 13:45:59, a Thursday", true, 1709214359, {0x20, 0x24, 0x42, 0x29, 0x13, 0x45, 0x59}},
      {"2100-03-01, a Monday", true, 4107542400, {0x21, 0x00, 0x13, 0x01, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.clock)
      m().readClock = [&] { return c.seconds; };
    // Marks OREG16-31 with 0x40 to 0x4F, so that registers the report leaves alone can be told
    // from ones it writes. Only OREG31 is expected to change.
    for (int i = 16; i < 32; ++i)
      m().smpc.oreg[i] = static_cast<uint8_t>(0x30 + i);
    InterruptBack(0x01, 0x02);
    EXPECT_EQ(Oregs(1, 7), std::vector<uint8_t>(c.date, c.date + 7));
    const std::vector<uint8_t> console = {0x00, 0x04, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(Oregs(8, 8), console);
    std::vector<uint8_t> kept;
    for (int i = 16; i < 31; ++i)
      kept.push_back(static_cast<uint8_t>(0x30 + i));
    EXPECT_EQ(Oregs(16, 15), kept) << "OREG16 onward keep their contents";
    EXPECT_EQ(Oregs(31, 1), std::vector<uint8_t>{0x10}) << "the command number";
  }
}

// Bit 6 of OREG0 follows the reset-disable flag, and bit 6 of OREG10 the 352-dot clock: 0x34
// becomes 0x74.
TEST_F(SmpcReports, StatusReportReflectsResetFlagClockAndSystemMemory) {
  struct Case {
    const char* name;
    bool resetDisabled, clock352;
    uint8_t oreg0, oreg10;
  } const cases[] = {
      {"after reset", true, false, 0xC0, 0x34},
      {"reset enabled", false, false, 0x80, 0x34},
      {"352-dot clock", true, true, 0xC0, 0x74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (!c.resetDisabled) {
      Issue(0x19);
      Complete();
    }
    m().SetClock(c.clock352);
    for (uint8_t i = 0; i < 4; ++i)
      m().BusWrite8(0x0100001 + 2 * i, static_cast<uint8_t>(0xA0 + i));
    // Command 0x17 stores IREG0-3 as system memory. InterruptBack overwrites IREG0-2 afterwards,
    // so OREG12-15 can match only if the report uses the stored copy.
    Issue(0x17);
    Complete();
    InterruptBack(0x01, 0x02);
    EXPECT_EQ(Oregs(0, 1), std::vector<uint8_t>{c.oreg0});
    EXPECT_EQ(Oregs(10, 1), std::vector<uint8_t>{c.oreg10});
    EXPECT_EQ(Oregs(12, 4), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
  }
}

TEST_F(SmpcReports, ContinueAfterTheStatusBringsThePadData) {
  m().readPad = [](int port) { return static_cast<uint16_t>(port == 0 ? 0x0800 : 0x8000); };
  InterruptBack(0x01, 0x0A);
  EXPECT_EQ(Sr(), 0x60u) << "status, pad data to follow";
  EXPECT_TRUE(m().smpc.reportActive);
  // Cleared so that the check further down sees the interrupt of the continuation and not the one
  // the status report raised.
  m().scu.ist = 0;

  // Letting 500 cycles pass shows that the 1000-cycle delay counts from the continue request and
  // not from the end of the status report.
  RunTo(m(), m().now + 500);
  const uint64_t asked = m().now;
  m().BusWrite8(0x0100001, 0x80);
  EXPECT_EQ(Sf(), 1u);
  EXPECT_EQ(m().smpc.commandDue, asked + 1000);
  const uint64_t done = Complete();
  // The machine advances in steps, so the completion may be noticed a few cycles after it falls
  // due, but fewer than 8.
  EXPECT_LT(done, asked + 1008);
  ExpectPadData(0xF7, 0xFF, 0x7F, 0xFF);
  EXPECT_EQ(Sr(), 0xC0u);
  EXPECT_EQ(Sf(), 0u);
  EXPECT_NE(m().scu.ist & kSystemManager, 0u);
  EXPECT_FALSE(m().smpc.reportActive);
  EXPECT_EQ(m().smpcCommands[0x10], 1u) << "a continuation is no new command";

  // The interrupt-back is over: a further continue request is only stored.
  m().BusWrite8(0x0100001, 0x80);
  // A commandDue of 0 means that nothing is scheduled.
  EXPECT_EQ(m().smpc.commandDue, 0u);
  EXPECT_EQ(m().smpc.ireg[0], 0x80);
}

TEST_F(SmpcReports, BreakOrVblankInEndsTheInterruptBack) {
  struct Case {
    const char* name;
    void (*end)(Machine&);
  } const cases[] = {
      {"break", [](Machine& m) { m.BusWrite8(0x0100001, 0x40); }},
      {"V-blank in", [](Machine& m) {
         while (!m.vdp.vblank)
           m.Run();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    InterruptBack(0x01, 0x0A);
    ASSERT_TRUE(m().smpc.reportActive);
    c.end(m());
    EXPECT_FALSE(m().smpc.reportActive);
    // Taken after the end and before the late continue request, so the comparison below shows
    // whether that request changed any output register.
    const std::vector<uint8_t> status = Oregs(0, 32);
    m().BusWrite8(0x0100001, 0x80);
    EXPECT_EQ(m().smpc.commandDue, 0u) << "nothing left to continue";
    EXPECT_EQ(Sf(), 0u);
    // Twice the 1000-cycle delay of a continuation, so one scheduled by mistake would have run by
    // now.
    RunTo(m(), m().now + 2000);
    EXPECT_EQ(Oregs(0, 32), status);
  }
}

// Only bits 7 and 6 of IREG0 act on an active report. The three values in the loop have both clear
// and share one report, so each also relies on the previous one not having ended it.
TEST_F(SmpcReports, Ireg0ValuesOtherThanContinueOrBreakAreOnlyStored) {
  InterruptBack(0x01, 0x0A);
  for (uint8_t value : {0x00, 0x01, 0x3F}) {
    m().BusWrite8(0x0100001, value);
    EXPECT_TRUE(m().smpc.reportActive);
    EXPECT_EQ(m().smpc.commandDue, 0u);
    EXPECT_EQ(m().smpc.ireg[0], value);
  }
  m().BusWrite8(0x0100001, 0xC0); // continue wins over break
  EXPECT_NE(m().smpc.commandDue, 0u);
  EXPECT_TRUE(m().smpc.reportActive);
}

TEST_F(SmpcReports, WithoutIreg1Bit1TheContinuationWaitsForTheFramePoint) {
  m().readPad = [](int port) { return static_cast<uint16_t>(port == 0 ? 0x0400 : 0); };
  InterruptBack(0x01, 0x08);
  EXPECT_EQ(Sr(), 0x60u);
  EXPECT_EQ(m().vdp.line, 0);
  m().BusWrite8(0x0100001, 0x80);
  EXPECT_EQ(Sf(), 1u);
  EXPECT_EQ(m().smpc.commandDue, 0u) << "no fixed delay: the frame point decides";
  // The step limit makes the test fail instead of hanging if the frame point never answers the
  // request.
  for (int steps = 0; Sf() != 0 && steps < 10000; ++steps)
    m().Run();
  EXPECT_EQ(m().vdp.line, 208) << "16 lines before V-blank in";
  EXPECT_EQ(m().vdp.phase, 0);
  ExpectPadData(0xFB, 0xFF, 0xFF, 0xFF);
  EXPECT_EQ(Sr(), 0xC0u);
  EXPECT_FALSE(m().smpc.waitFrame);
}

// Sets the state directly to check each condition alone: a continuation is scheduled only when all
// four flags hold. It falls due at once, but at time 0 the due time becomes 1, because 0 would
// mean nothing scheduled. The wait flag is cleared whatever the outcome.
TEST_F(SmpcReports, FramePoint) {
  struct Case {
    const char* name;
    bool waitFrame, sf, reportActive, peripheralEnable;
    uint64_t now;
    uint64_t due; // commandDue afterwards
  } const cases[] = {
      {"continuation waiting", true, true, true, true, 5000, 5000},
      {"at time 0 the due time is 1", true, true, true, true, 0, 1},
      {"not waiting", false, true, true, true, 5000, 0},
      {"no continuation asked", true, false, true, true, 5000, 0},
      {"interrupt-back over", true, true, false, true, 5000, 0},
      {"no pad data enabled", true, true, true, false, 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    m().now = c.now;
    m().smpc.waitFrame = c.waitFrame;
    m().smpc.sf = c.sf;
    m().smpc.reportActive = c.reportActive;
    m().smpc.peripheralEnable = c.peripheralEnable;
    m().SmpcFramePoint();
    EXPECT_EQ(m().smpc.commandDue, c.due);
    EXPECT_FALSE(m().smpc.waitFrame);
  }
}

// With neither status nor pad data asked for, OREG0-30 keep their contents, OREG31 takes the
// command number, and SR reads 0x80.
TEST_F(SmpcReports, InterruptBackWithNothingAskedOnlyInterrupts) {
  for (int i = 0; i < 32; ++i)
    m().smpc.oreg[i] = static_cast<uint8_t>(i);
  InterruptBack(0x00, 0x00);
  std::vector<uint8_t> expected;
  for (int i = 0; i < 31; ++i)
    expected.push_back(static_cast<uint8_t>(i));
  expected.push_back(0x10);
  EXPECT_EQ(Oregs(0, 32), expected);
  EXPECT_EQ(Sr(), 0x80u);
  EXPECT_EQ(Sf(), 0u);
  EXPECT_NE(m().scu.ist & kSystemManager, 0u);
  EXPECT_FALSE(m().smpc.reportActive);
}

// Covers positions that must not be used to index the 32 output registers: 150 lies within its
// length of 200 but past the registers, 9 is past a length of 8, the third pair sits near the
// 32-bit limit, and 8 of 8 leaves nothing to send. Each must finish with the position at 0 and a
// length that fits.
TEST_F(SmpcReports, DamagedReportPositionStartsTheReportAfresh) {
  struct Case {
    uint32_t length, position;
  } const cases[] = {{200, 150}, {8, 9}, {0xFFFFFFFF, 0xFFFFFFF0}, {8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    SetUp();
    m().smpc.reportActive = true;
    m().smpc.peripheralEnable = true;
    m().smpc.reportLength = c.length;
    m().smpc.reportPosition = c.position;
    Issue(0x10);
    Complete();
    EXPECT_FALSE(m().smpc.reportActive);
    EXPECT_EQ(m().smpc.reportPosition, 0u);
    EXPECT_LE(m().smpc.reportLength, 32u);
  }
}

} // namespace
