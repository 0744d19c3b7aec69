// The system bus's register blocks and special windows: the SMPC's odd
// registers, the SCU's 32-bit registers in halves and bytes, colour RAM's
// split layout, the framebuffer not on display, the inter-processor signals
// and the 68000's own bus.

#include <gtest/gtest.h>

#include <memory>

#include "machine/machine.h"
#include "machine_fixture.h"

using namespace vantor::machine;

namespace {

// One bus read and its expected result. The size is in bytes, and the expected value is widened to
// 32 bits so that byte, word and long reads share one table.
struct ReadCase {
  uint32_t address;
  int size;
  uint32_t expected;
};

template <size_t N>
void ExpectReads(Machine& m, const ReadCase (&cases)[N]) {
  // The trace prints the address in decimal, so a failure at 0x0100021 shows up as 1048609.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.address);
    // A size other than 1 or 2 falls through to the 32-bit read.
    const uint32_t got = c.size == 1 ? m.BusRead8(c.address)
                         : c.size == 2 ? m.BusRead16(c.address)
                                       : m.BusRead32(c.address);
    EXPECT_EQ(got, c.expected);
  }
}

using BusDevices = MachineTest;

TEST_F(BusDevices, SmpcRegistersSitAtOddOffsets) {
  // Each output register gets its own value, so a read that lands on the wrong one shows. Register
  // i sits at offset 0x21 + 2i: register 31 is at 0x5F and holds 0x40 + 31 = 0x5F.
  for (int i = 0; i < 32; ++i)
    m().smpc.oreg[i] = static_cast<uint8_t>(0x40 + i);
  m().smpc.sr = 0x8F;
  m().smpc.sf = 1;
  // Offset 0x22 lies between two output registers and reads the lower one, while the even offsets
  // 0x20 and 0x60 read 0xFF. The block repeats each 0x80 bytes, so 0xE1 is 0x61 again, the status
  // register. Wider reads join the bytes big-endian: FF 8F FF 01 from 0x60.
  const ReadCase cases[] = {
      {0x0100021, 1, 0x40},   {0x0100022, 1, 0x40},   {0x0100023, 1, 0x41},   {0x010005F, 1, 0x5F},
      {0x0100060, 1, 0xFF},   {0x0100061, 1, 0x8F},   {0x0100063, 1, 0x01},   {0x0100001, 1, 0xFF},
      {0x010007F, 1, 0xFF},   {0x01000E1, 1, 0x8F},   {0x017FFE1, 1, 0x8F},   {0x0100060, 2, 0xFF8F},
      {0x0100020, 2, 0xFF40}, {0x0100000, 2, 0xFFFF}, {0x0100060, 4, 0xFF8FFF01},
  };
  ExpectReads(m(), cases);
  // Ties the bus to SmpcRead over the whole 0x80-byte block, including the offsets that the table
  // leaves out.
  for (uint32_t reg = 0; reg < 0x80; ++reg)
    EXPECT_EQ(m().SmpcRead(reg), m().BusRead8(0x0100000 + reg)) << reg;
}

TEST_F(BusDevices, SmpcCommandWrittenByByteOrWordCompletesAfterItsDelay) {
  // A known clock lets the due time be checked as a plain number: 1000 + 240 = 1240.
  m().now = 1000;
  m().BusWrite16(0x010001E, 0x0010); // word write: register 0x1F gets the low byte
  EXPECT_EQ(m().smpc.comreg, 0x10);
  EXPECT_EQ(m().smpc.commandDue, 1240u);
  m().BusWrite8(0x010001F, 0x19); // ignored while a command is in progress
  EXPECT_EQ(m().smpc.comreg, 0x10);
  // The counters are kept per command code. The command that was ignored must not be counted
  // either.
  EXPECT_EQ(m().smpcCommands[0x10], 1u);
  EXPECT_EQ(m().smpcCommands[0x19], 0u);
  // Writing 0 does not clear the flag here: it still reads 1 after the write.
  m().BusWrite8(0x0100063, 0); // SF
  EXPECT_EQ(m().smpc.sf, 1);
}

TEST_F(BusDevices, ScuRegistersInWordsHalvesAndBytes) {
  m().scu.ist = 0x00012345;
  m().scu.ims = 0x0000ABCD;
  // A register is big-endian on the bus: of 0x00012345, offset 0xA4 gives the high half 0x0001,
  // 0xA6 the low half 0x2345, and 0xA7 the last byte 0x45. Addresses 0x5FF00A4 and 0x5FFFFC8 are
  // mirrors.
  const ReadCase cases[] = {
      {0x5FE00A4, 4, 0x00012345}, {0x5FF00A4, 4, 0x00012345}, {0x5FE00A4, 2, 0x0001},
      {0x5FE00A6, 2, 0x2345},     {0x5FE00A7, 1, 0x45},       {0x5FE00A6, 1, 0x23},
      {0x5FE00A0, 4, 0x0000ABCD}, {0x5FE00C8, 4, 4},          {0x5FFFFC8, 4, 4},
      {0x5FE0004, 4, 0},
  };
  ExpectReads(m(), cases);

  m().BusWrite8(0x5FE00A3, 0x12); // IMS with its lowest byte replaced
  EXPECT_EQ(m().scu.ims, 0xAB12u);
  // A half written at offset 2 replaces the low 16 bits, so 0xAB12 becomes 0x00FF.
  m().BusWrite16(0x5FE00A2, 0x00FF);
  EXPECT_EQ(m().scu.ims, 0x00FFu);
  m().BusWrite32(0x5FE007C, 0x1234); // DSTA: stored, reads 0
  EXPECT_EQ(m().BusRead32(0x5FE007C), 0u);
  m().BusWrite32(0x5FE0090, 0xCAFEF00D); // raw registers read back
  EXPECT_EQ(m().BusRead32(0x5FE0090), 0xCAFEF00Du);
  EXPECT_EQ(m().BusRead16(0x5FE0092), 0xF00Du);
  // The partial writes build on each other, so their order matters: the low half turns 0xCAFEF00D
  // into 0xCAFE1111, then the byte at offset 0 replaces the top byte and gives 0x77FE1111.
  m().BusWrite16(0x5FE0092, 0x1111);
  EXPECT_EQ(m().BusRead32(0x5FE0090), 0xCAFE1111u);
  m().BusWrite8(0x5FE0090, 0x77);
  EXPECT_EQ(m().BusRead32(0x5FE0090), 0x77FE1111u);
}

// In modes 2 and 3 address bit 1 picks the 2 KiB half and the bits above it move down by one.
// Address 0x006 has bit 1 set, so it lands at 0x800 + (4 >> 1) = 0x802, and 0x004 lands at 0x002.
// In modes 0 and 1 the address is used as it is.
TEST_F(BusDevices, ColourRamSplitsColoursInModesTwoAndThree) {
  struct Case {
    uint16_t ramctl;
    uint32_t address;
    int size;
    uint32_t storedAt;
  } const cases[] = {
      {0x0000, 0x5F00006, 2, 0x006}, {0x1000, 0x5F00006, 2, 0x006}, {0x2000, 0x5F00006, 2, 0x802},
      {0x2000, 0x5F00004, 2, 0x002}, {0x2000, 0x5F00002, 2, 0x800}, {0x3000, 0x5F00FFE, 2, 0xFFE},
      {0x2000, 0x5F00007, 1, 0x803}, {0x3000, 0x5F00004, 4, 0x002}, {0x2000, 0x5F01006, 2, 0x802},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // The mode has to be set before the access, because it decides where the colour is stored.
    m().BusWrite16(0x5F8000E, c.ramctl); // RAMCTL
    std::fill(m().colorRam.begin(), m().colorRam.end(), 0);
    if (c.size == 1) {
      m().BusWrite8(c.address, 0x9C);
      // The array is checked as well as the read: a mapping that was wrong in the same way for
      // reads and writes would still read back correctly.
      EXPECT_EQ(m().colorRam[c.storedAt], 0x9C);
      EXPECT_EQ(m().BusRead8(c.address), 0x9Cu);
    } else if (c.size == 2) {
      m().BusWrite16(c.address, 0x8421);
      EXPECT_EQ(m().colorRam[c.storedAt] << 8 | m().colorRam[c.storedAt + 1], 0x8421);
      EXPECT_EQ(m().BusRead16(c.address), 0x8421u);
    } else {
      // A 32-bit colour: high half in the first 2 KiB, low half in the second.
      m().BusWrite32(c.address, 0x00FF8040);
      EXPECT_EQ(m().colorRam[c.storedAt] << 8 | m().colorRam[c.storedAt + 1], 0x00FF);
      EXPECT_EQ(m().colorRam[c.storedAt + 0x800] << 8 | m().colorRam[c.storedAt + 0x801], 0x8040);
      EXPECT_EQ(m().BusRead32(c.address), 0x00FF8040u);
    }
  }
}

TEST_F(BusDevices, TheProcessorsSeeTheFramebufferNotOnDisplay) {
  // The expectations below depend on this starting state: with framebuffer 1 on display, the bus
  // reaches framebuffer 0.
  ASSERT_EQ(m().renderer->displayedFramebuffer, 1u);
  m().BusWrite16(0x5C80000, 0x1234);
  EXPECT_EQ(m().framebuffers[0][0], 0x12);
  EXPECT_EQ(m().framebuffers[1][0], 0x00);
  m().renderer->SwapFramebuffer();
  m().BusWrite16(0x5C80000, 0x5678);
  EXPECT_EQ(m().framebuffers[1][0], 0x56);
  // The swap changes which buffer the bus reaches and copies nothing, so the first buffer keeps
  // its old byte.
  EXPECT_EQ(m().framebuffers[0][0], 0x12);
  EXPECT_EQ(m().BusRead16(0x5C80000), 0x5678u);
}

TEST_F(BusDevices, Vdp2StatusAndCounterRegisters) {
  EXPECT_EQ(m().BusRead16(0x5F80004), 0x202u) << "TVSTAT during display, field 1";
  EXPECT_EQ(m().BusRead8(0x5F80005), 0x02u);
  EXPECT_EQ(m().BusRead16(0x5F80204), 0x202u) << "mirror";
  m().vdp.line = 100;
  EXPECT_EQ(m().BusRead16(0x5F8000A), 100u);
  m().BusWrite16(0x5F80000, 0x80C0); // double-density interlace
  EXPECT_EQ(m().BusRead16(0x5F80000), 0x80C0u);
  m().vdp.field = 0;
  EXPECT_EQ(m().BusRead16(0x5F8000A), 201u);
  m().vdp.field = 1;
  EXPECT_EQ(m().BusRead16(0x5F8000A), 200u);
}

TEST_F(BusDevices, InterProcessorSignalsReachTheOtherProcessor) {
  struct Case {
    uint32_t address;
    int size;
    bool toSlave;
  } const cases[] = {
      {0x1000000, 4, true}, {0x17FFFFE, 2, true}, {0x1000001, 1, true},
      {0x1800000, 4, false}, {0x1FFFFFC, 2, false}, {0x1800003, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Starts each case afresh. The later cases swap sender and target, so flags left by an earlier
    // case would break the checks for zero.
    SetUp();
    if (c.size == 4)
      m().BusWrite32(c.address, 0x12345678);
    else if (c.size == 2)
      m().BusWrite16(c.address, 0x1234);
    else
      m().BusWrite8(c.address, 0x12);
    // The bus write does not say which processor made it. The address alone decides: the lower
    // window signals the slave and so implies the master as sender, and the upper window the
    // reverse.
    const SH2& sender = c.toSlave ? m().master : m().slave;
    const SH2& target = c.toSlave ? m().slave : m().master;
    EXPECT_EQ(sender.leaveRequest, 1);
    EXPECT_EQ(sender.interruptPending, 1);
    EXPECT_EQ(target.leaveRequest, 0);
    EXPECT_NE(target.FTCSR & 0x80, 0) << "the target's timer captured";
    EXPECT_EQ(sender.FTCSR & 0x80, 0);
    EXPECT_EQ(m().interleave, kInterleaveWindow);
    // Reads of the signal windows give all ones; the address is first aligned, such as 0x17FFFFE
    // to 0x17FFFFC.
    EXPECT_EQ(m().BusRead32(c.address & ~3u), 0xFFFFFFFFu);
  }
}

TEST_F(BusDevices, SoundCpuBusReachesSoundRamWithoutMirrors) {
  struct Case {
    uint32_t address;
    int size;
    uint32_t offset; // in sound RAM; kNone = not sound RAM
  };
  // Cannot clash with a real offset, since the highest one is 0x7FFFF.
  constexpr uint32_t kNone = ~0u;
  const Case cases[] = {
      {0x000000, 1, 0},      {0x000000, 2, 0},       {0x07FFFF, 1, 0x7FFFF}, {0x07FFFE, 2, 0x7FFFE},
      {0x07FFFF, 2, 0x7FFFE}, // an odd word drops bit 0 and stays inside sound RAM
      {0x000003, 2, 0x2},    {0x1000010, 2, 0x10},  // 24-bit addresses wrap
      {0x080000, 2, kNone},  {0x0FFFFE, 1, kNone},  {0x200000, 2, kNone},   {0xFFFFFE, 2, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    std::fill(m().soundRam.begin(), m().soundRam.end(), 0);
    if (c.size == 1)
      m().Write8(c.address, 0xA5);
    else
      m().Write16(c.address, 0xA55A);
    if (c.offset == kNone) {
      // Both bytes of the test value are nonzero, so a write landing anywhere in sound RAM would
      // lower the count of zeros.
      EXPECT_EQ(std::count(m().soundRam.begin(), m().soundRam.end(), 0), static_cast<long>(m().soundRam.size()));
      EXPECT_EQ(c.size == 1 ? m().Read8(c.address) : m().Read16(c.address), 0u);
      // There is no offset to index with here, so the checks below must be skipped.
      continue;
    }
    // The byte value 0xA5 is also the high byte of the word 0xA55A, which lets one check from the
    // main bus serve both sizes.
    if (c.size == 1) {
      EXPECT_EQ(m().soundRam[c.offset], 0xA5);
      EXPECT_EQ(m().Read8(c.address), 0xA5u);
    } else {
      EXPECT_EQ(m().soundRam[c.offset] << 8 | m().soundRam[c.offset + 1], 0xA55A);
      EXPECT_EQ(m().Read16(c.address), 0xA55Au);
    }
    // The main processors see the same bytes.
    EXPECT_EQ(m().BusRead8(0x5A00000 + c.offset), 0xA5u);
  }
}

} // namespace
