#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "machine/machine.h"
#include "machine/sh2.h"

using namespace vantor::machine;

namespace {

constexpr uint32_t kOnChip = 0xFFFFFE00;

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

struct OnChip : ::testing::Test {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  SH2& cpu = machine->master;

  // Timer time: run the processor's clock forward and catch the timer up.
  void Run(uint64_t processorCycles) {
    cpu.cycles += processorCycles;
    cpu.SyncTimer();
  }
};

} // namespace

// Writes of each width at each register's offset, and what reads back.
TEST_F(OnChip, RegistersReadBackAsWritten) {
  struct Case {
    uint32_t offset;
    uint32_t size;
    uint32_t write;
    uint32_t read; // read back with the same offset and size
  };
  const Case cases[] = {
      {0x10, 1, 0xFF, 0x8F},             // TIER: reserved bits fixed, bit 0 always set
      {0x10, 1, 0x00, 0x01},
      {0x16, 1, 0xFF, 0x83},             // TCR
      {0x17, 1, 0x00, 0xE0},             // TOCR
      {0x17, 1, 0xFF, 0xF3},
      {0x16, 2, 0x0201, 0x02E1},         // TCR then TOCR in one 16-bit access
      {0x60, 2, 0xABCD, 0xAB00},         // IPRB: low byte ignored
      {0x62, 2, 0x1234, 0x1234},         // VCRA
      {0x64, 2, 0x2345, 0x2345},         // VCRB
      {0x66, 2, 0x3456, 0x3456},         // VCRC
      {0x68, 2, 0x5678, 0x5600},         // VCRD: low byte ignored
      {0x60, 4, 0x11223344, 0x11003344}, // split into four byte writes
      {0x71, 1, 0xFF, 0x03},             // DRCR0
      {0x72, 1, 0xFE, 0x02},             // DRCR1
      {0x92, 1, 0xFF, 0xCF},             // CCR: the purge bit reads 0
      {0xE0, 2, 0x8101, 0x8101},         // ICR
      {0xE2, 2, 0x1234, 0x1234},         // IPRA
      {0xE4, 2, 0x4321, 0x4321},         // VCRWDT
      {0x18, 2, 0xFFFF, 0x0000},         // timer ICR ignores writes
      {0x00, 4, 0xFFFFFFFF, 0},          // unlisted bytes
      {0xF0, 1, 0xFF, 0},
      {0x100, 4, 0x12345678, 0x12345678}, // DVSR
      {0x100, 2, 0x1234, 0x0000},         // zero-extended: the high half reads 0
      {0x120, 4, 0x0BADF00D, 0x0BADF00D}, // DVSR mirror
      {0x108, 4, 0xFFFFFFFF, 0x3},        // DVCR
      {0x10C, 4, 0x12345678, 0x5678},     // VCRDIV keeps 16 bits
      {0x110, 4, 0xCAFEBABE, 0xCAFEBABE}, // DVDNTH
      {0x118, 4, 0x01010101, 0x01010101}, // DVDNTUH
      {0x13C, 4, 0x02020202, 0x02020202}, // DVDNTUL mirror
      {0x180, 4, 0x06001000, 0x06001000}, // SAR0
      {0x184, 4, 0x06002000, 0x06002000}, // DAR0
      {0x188, 4, 0xFFFFFFFF, 0x00FFFFFF}, // TCR0: 24 bits
      {0x194, 4, 0x06003000, 0x06003000}, // DAR1
      {0x198, 4, 0x01000010, 0x10},       // TCR1
      {0x1A0, 4, 0x1FF, 0xFF},            // VCRDMA0
      {0x1A8, 4, 0x145, 0x45},            // VCRDMA1
      {0x1B0, 4, 0xF, 0x9},               // DMAOR: NMIF and AE cannot be set
      {0x1E0, 4, 0x0, 0x03F0},            // BCR1 on the master, writes ignored
      {0x1F0, 4, 0xFFFFFFFF, 0},          // unlisted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + Hex(c.offset) + " size " + std::to_string(c.size));
    cpu.WriteRegister(c.offset, c.size, c.write);
    EXPECT_EQ(cpu.ReadRegister(c.offset, c.size), c.read);
  }
  EXPECT_EQ(machine->slave.ReadRegister(0x1E0, 4), 0x83F0u);
  EXPECT_EQ(cpu.VCRA, 0x3344);
  EXPECT_EQ(cpu.IPRB, 0x1100);
}

TEST_F(OnChip, LongRegistersReadByHalvesAndBytes) {
  cpu.DVSR = 0x11223344;
  struct Case {
    uint32_t offset, size, read;
  };
  const Case cases[] = {
      {0x100, 2, 0x1122}, {0x102, 2, 0x3344}, {0x100, 1, 0x11}, {0x101, 1, 0x22},
      {0x102, 1, 0x33},   {0x103, 1, 0x44},   {0x123, 1, 0x44},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cpu.ReadRegister(c.offset, c.size), c.read) << Hex(c.offset);
  // A byte write zero-extends into the whole register.
  cpu.WriteRegister(0x103, 1, 0xAB);
  EXPECT_EQ(cpu.DVSR, 0xABu);
}

TEST_F(OnChip, ProcessorMemoryFunctionsReachTheRegisters) {
  cpu.Write16(0xFFFFFF00, 0x1234);
  EXPECT_EQ(cpu.DVSR, 0x1234u);
  cpu.Write32(0xFFFFFE62, 0x0000AAAA); // aligned down to 0x60
  EXPECT_EQ(cpu.VCRA, 0xAAAA);
  EXPECT_EQ(cpu.Read8(0xFFFFFE63), 0xAA);
  EXPECT_EQ(cpu.Read32(0xFFFFFFE0), 0x03F0u);
}

TEST_F(OnChip, OutputCompareRegisterIsSelectedByOcrs) {
  cpu.WriteRegister(0x14, 2, 0x1111); // OCRA
  cpu.WriteRegister(0x17, 1, 0x10);   // OCRS
  cpu.WriteRegister(0x14, 2, 0x2222); // OCRB
  EXPECT_EQ(cpu.OCRA, 0x1111);
  EXPECT_EQ(cpu.OCRB, 0x2222);
  EXPECT_EQ(cpu.ReadRegister(0x14, 2), 0x2222u);
  cpu.WriteRegister(0x17, 1, 0x00);
  EXPECT_EQ(cpu.ReadRegister(0x14, 2), 0x1111u);
}

TEST_F(OnChip, CounterAccessesGoThroughTheByteBuffer) {
  cpu.WriteRegister(0x12, 2, 0x12FF);
  EXPECT_EQ(cpu.FRC, 0x12FF);
  EXPECT_EQ(cpu.ReadRegister(0x12, 2), 0x12FFu);
  // High byte first latches the low byte, so a tick between the two byte
  // reads does not tear the value.
  EXPECT_EQ(cpu.ReadRegister(0x12, 1), 0x12u);
  Run(8);
  EXPECT_EQ(cpu.FRC, 0x1300);
  EXPECT_EQ(cpu.ReadRegister(0x13, 1), 0xFFu);
  // A lone high-byte write changes nothing until the low byte arrives.
  cpu.WriteRegister(0x12, 1, 0x77);
  EXPECT_EQ(cpu.FRC, 0x1300);
  cpu.WriteRegister(0x13, 1, 0x01);
  EXPECT_EQ(cpu.FRC, 0x7701);
  // Reading the counter catches the timer up first.
  cpu.cycles += 80;
  EXPECT_EQ(cpu.ReadRegister(0x12, 2), 0x770Bu);
}

TEST_F(OnChip, TimerCountsWithPrescalerAndRemainder) {
  Run(100);
  EXPECT_EQ(cpu.FRC, 12);
  EXPECT_EQ(cpu.timerRemainder, 4u);
  Run(4);
  EXPECT_EQ(cpu.FRC, 13);
  EXPECT_EQ(cpu.timerRemainder, 0u);

  struct Case {
    uint8_t tcr;
    uint64_t cycles;
    uint16_t frc;
    uint64_t remainder;
  };
  const Case cases[] = {{0, 7, 0, 7}, {1, 100, 3, 4}, {2, 300, 2, 44}, {3, 17, 2, 1}};
  for (const Case& c : cases) {
    cpu.FRC = 0;
    cpu.timerRemainder = 0;
    cpu.WriteRegister(0x16, 1, c.tcr);
    Run(c.cycles);
    EXPECT_EQ(cpu.FRC, c.frc) << "TCR " << int(c.tcr);
    EXPECT_EQ(cpu.timerRemainder, c.remainder) << "TCR " << int(c.tcr);
  }

  // Time that lies before the last catch-up counts nothing.
  cpu.timerSync = cpu.cycles + 50;
  const uint16_t frc = cpu.FRC;
  cpu.SyncTimer();
  EXPECT_EQ(cpu.FRC, frc);
}

TEST_F(OnChip, TimerCompareAndOverflowFlags) {
  struct Case {
    const char* name;
    uint16_t frc, ocra, ocrb;
    uint8_t ftcsr; // before (CCLRA is bit 0)
    uint32_t ticks;
    uint16_t frcAfter;
    uint8_t ftcsrAfter;
  };
  const Case cases[] = {
      {"overflow", 0xFFF0, 0x0001, 0x0001, 0x00, 0x20, 0x0010, 0x02},
      {"overflow past both compares", 0xFFF0, 0xFFFF, 0xFFFF, 0x00, 0x20, 0x0010, 0x0E},
      {"compare A clears the counter", 0x00F0, 0x0100, 0xFFFF, 0x01, 0x20, 0x0010, 0x09},
      {"compare A without clearing", 0x00F0, 0x0100, 0xFFFF, 0x00, 0x20, 0x0110, 0x08},
      {"counter clear set, no match", 0x0010, 0x0100, 0xFFFF, 0x01, 0x20, 0x0030, 0x01},
      {"compare B", 0x00F0, 0xFFFF, 0x0105, 0x00, 0x20, 0x0110, 0x04},
      {"match on the last tick", 0x00F0, 0x0110, 0xFFFF, 0x00, 0x20, 0x0110, 0x08},
      {"compare already passed", 0x0200, 0x0100, 0x0100, 0x00, 0x20, 0x0220, 0x00},
      {"compare at the start does not match", 0x0100, 0x0100, 0xFFFF, 0x00, 0x20, 0x0120, 0x00},
      {"earlier flags are kept", 0x0000, 0xFFFF, 0xFFFF, 0x8E, 0x10, 0x0010, 0x8E},
  };
  for (const Case& c : cases) {
    cpu.FRC = c.frc;
    cpu.OCRA = c.ocra;
    cpu.OCRB = c.ocrb;
    cpu.FTCSR = c.ftcsr;
    cpu.TCR = 0;
    cpu.timerRemainder = 0;
    Run(uint64_t{c.ticks} * 8);
    EXPECT_EQ(cpu.FRC, c.frcAfter) << c.name;
    EXPECT_EQ(cpu.FTCSR, c.ftcsrAfter) << c.name;
  }
}

TEST_F(OnChip, TimerFlagsRequestInterruptsWhenEnabled) {
  cpu.sr = 0x30;                       // mask 3
  cpu.WriteRegister(0x60, 2, 0x0500);  // IPRB: timer level 5
  cpu.WriteRegister(0x66, 2, 0x4142);  // VCRC: input capture 0x41, compare 0x42
  cpu.WriteRegister(0x68, 2, 0x4300);  // VCRD: overflow 0x43

  // Overflow with OVIE.
  cpu.WriteRegister(0x10, 1, 0x02);
  cpu.FRC = 0xFFF0;
  Run(0x20 * 8);
  EXPECT_EQ(cpu.FRC, 0x0010);
  EXPECT_EQ(cpu.interruptPending, 1);
  EXPECT_EQ(cpu.pendingLevel, 5);
  EXPECT_EQ(cpu.pendingSource, 8);
  EXPECT_EQ(cpu.pendingVector, 0x43);

  // Clearing the flag (read it, write 0) withdraws the request.
  EXPECT_EQ(cpu.ReadRegister(0x11, 1) & 0x02, 0x02u);
  cpu.WriteRegister(0x11, 1, 0x00);
  EXPECT_EQ(cpu.interruptPending, 0);
  EXPECT_EQ(cpu.pendingSource, 0);

  // A compare match with only OVIE enabled sets its flag but requests nothing.
  cpu.OCRA = cpu.FRC + 1;
  Run(16);
  EXPECT_EQ(cpu.FTCSR & 0x08, 0x08);
  EXPECT_EQ(cpu.interruptPending, 0);
  // Enabling OCIA afterwards requests it at once.
  cpu.WriteRegister(0x10, 1, 0x08);
  EXPECT_EQ(cpu.pendingSource, 7);
  EXPECT_EQ(cpu.pendingVector, 0x42);

  // Input capture beats the compare match at the same level.
  cpu.WriteRegister(0x10, 1, 0x88);
  cpu.cycles += 40;
  cpu.TriggerInputCapture();
  EXPECT_EQ(cpu.FICR, cpu.FRC);
  EXPECT_EQ(cpu.ReadRegister(0x18, 2), cpu.FRC);
  EXPECT_EQ(cpu.pendingSource, 6);
  EXPECT_EQ(cpu.pendingVector, 0x41);
  EXPECT_EQ(cpu.interruptPending, 1);

  // At the mask level nothing is pending.
  cpu.WriteRegister(0x60, 1, 0x03);
  EXPECT_EQ(cpu.interruptPending, 0);
}

TEST_F(OnChip, StatusFlagsOnlyClear) {
  cpu.TriggerInputCapture();
  ASSERT_EQ(cpu.FTCSR, 0x80);
  cpu.WriteRegister(0x11, 1, 0xFF); // ICF stays, CCLRA set, no flag is set by writing
  EXPECT_EQ(cpu.FTCSR, 0x81);
  cpu.WriteRegister(0x11, 1, 0x00);
  EXPECT_EQ(cpu.FTCSR, 0x00);
  cpu.WriteRegister(0x11, 1, 0x8E);
  EXPECT_EQ(cpu.FTCSR, 0x00);
}

TEST_F(OnChip, Division32) {
  struct Case {
    const char* name;
    uint32_t dividend, divisor, dvcr;
    uint32_t quotient, remainder;
    bool overflow;
  };
  const Case cases[] = {
      {"plain", 100, 7, 0, 14, 2, false},
      {"negative dividend", static_cast<uint32_t>(-100), 7, 0, static_cast<uint32_t>(-14),
       static_cast<uint32_t>(-2), false},
      {"negative divisor", 100, static_cast<uint32_t>(-7), 0, static_cast<uint32_t>(-14), 2, false},
      {"most negative by -1", 0x80000000, 0xFFFFFFFF, 0, 0x80000000, 0, false},
      {"by zero", 0x10, 0, 0, 0x7FFFFFFF, 0, true},
      {"negative by zero", 0xFFFFFFF0, 0, 0, 0x80000000, 0xFFFFFFFF, true},
      {"by zero, interrupt enabled", 0x10, 0, 2, 0x81, 0, true},
      {"negative by zero, interrupt enabled", 0xFFFFFFF0, 0, 2, 0xFFFFFF80, 0xFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    cpu.DVCR = c.dvcr;
    cpu.WriteRegister(0x100, 4, c.divisor);
    cpu.WriteRegister(0x104, 4, c.dividend);
    EXPECT_EQ(cpu.DVDNT, c.quotient) << c.name;
    EXPECT_EQ(cpu.DVDNTL, c.quotient) << c.name;
    EXPECT_EQ(cpu.DVDNTUL, c.quotient) << c.name;
    EXPECT_EQ(cpu.DVDNTH, c.remainder) << c.name;
    EXPECT_EQ(cpu.DVDNTUH, c.remainder) << c.name;
    EXPECT_EQ(cpu.DVCR & 1, c.overflow ? 1u : 0u) << c.name;
  }
}

TEST_F(OnChip, Division64) {
  struct Case {
    const char* name;
    uint64_t dividend;
    uint32_t divisor, dvcr;
    uint32_t quotient, remainder;
    bool overflow;
  };
  const Case cases[] = {
      {"plain", 0x123456789ull, 0x10, 0, 0x12345678, 9, false},
      {"negative", static_cast<uint64_t>(-7), 3, 0, 0xFFFFFFFE, 0xFFFFFFFF, false},
      {"-2^31 by 1", 0xFFFFFFFF80000000ull, 1, 0, 0x80000000, 0, false},
      {"-2^31 by -1", 0xFFFFFFFF80000000ull, 0xFFFFFFFF, 0, 0x80000000, 0, false},
      {"quotient -2^31 exact", static_cast<uint64_t>(-(1ll << 32)), 2, 0, 0x80000000, 0, false},
      {"quotient +2^31 exact, negative divisor", static_cast<uint64_t>(-(1ll << 32)), 0xFFFFFFFE,
       0, 0x80000000, 0, false},
      // Overflows leave the partial result of the chip's division steps.
      {"quotient -2^31 inexact", static_cast<uint64_t>(-(1ll << 32) - 1), 2, 0, 0x80000000, 3,
       true},
      {"quotient -2^31 inexact, interrupt enabled", static_cast<uint64_t>(-(1ll << 32) - 1), 2, 2,
       0xFFFFFFFD, 3, true},
      {"quotient 2^31", 1ull << 32, 2, 0, 0x7FFFFFFF, 0xFFFFFFFC, true},
      {"quotient 2^31, interrupt enabled", 1ull << 32, 2, 2, 0x2, 0xFFFFFFFC, true},
      {"by zero", 0x10, 0, 0, 0x7FFFFFFF, 0, true},
      {"by zero, interrupt enabled", 0x10, 0, 2, 0x87, 0, true},
      {"most negative by -1", 0x8000000000000000ull, 0xFFFFFFFF, 0, 0x7FFFFFFF, 0xA, true},
      {"most negative by -1, interrupt enabled", 0x8000000000000000ull, 0xFFFFFFFF, 2, 0x4, 0xA,
       true},
      {"quotient above 32 bits", 0x123456789ull, 1, 0, 0x7FFFFFFF, 0xFFFFFFFF, true},
      {"quotient above 32 bits, interrupt enabled", 0x123456789ull, 1, 2, 0x1A2B3C4C, 0xFFFFFFFF,
       true},
  };
  for (const Case& c : cases) {
    cpu.DVCR = c.dvcr;
    cpu.WriteRegister(0x100, 4, c.divisor);
    cpu.WriteRegister(0x110, 4, static_cast<uint32_t>(c.dividend >> 32));
    cpu.WriteRegister(0x114, 4, static_cast<uint32_t>(c.dividend));
    EXPECT_EQ(cpu.DVDNTL, c.quotient) << c.name;
    EXPECT_EQ(cpu.DVDNT, c.quotient) << c.name;
    EXPECT_EQ(cpu.DVDNTUL, c.quotient) << c.name;
    EXPECT_EQ(cpu.DVDNTH, c.remainder) << c.name;
    EXPECT_EQ(cpu.DVDNTUH, c.remainder) << c.name;
    EXPECT_EQ(cpu.DVCR & 1, c.overflow ? 1u : 0u) << c.name;
  }
}

TEST_F(OnChip, DividerOverflowRequestsItsInterrupt) {
  cpu.sr = 0;
  cpu.WriteRegister(0xE2, 2, 0x9000); // IPRA: divider level 9
  cpu.WriteRegister(0x10C, 4, 0x1C5); // VCRDIV, 7 bits used
  cpu.WriteRegister(0x108, 4, 2);     // OVFIE
  cpu.WriteRegister(0x100, 4, 0);
  cpu.WriteRegister(0x104, 4, 1);
  EXPECT_EQ(cpu.interruptPending, 1);
  EXPECT_EQ(cpu.pendingSource, 3);
  EXPECT_EQ(cpu.pendingLevel, 9);
  EXPECT_EQ(cpu.pendingVector, 0x45);
  cpu.WriteRegister(0x108, 4, 2); // clearing OVF withdraws it
  EXPECT_EQ(cpu.interruptPending, 0);
}

namespace {

struct DmaCase {
  const char* name;
  uint32_t source, destination, count, chcr;
  uint32_t sourceAfter, destinationAfter;
  uint32_t bytes; // bytes expected at the destination, from the source's start
};

} // namespace

// Transfers through the machine's work RAM, started by the CHCR write.
TEST_F(OnChip, DmaTransfers) {
  const DmaCase cases[] = {
      {"long, both incrementing", 0x06010000, 0x06020000, 4, 0x5805, 0x06010010, 0x06020010, 16},
      {"byte", 0x06010001, 0x06060003, 5, 0x5001, 0x06010006, 0x06060008, 5},
      {"word, low to high RAM", 0x00201000, 0x06030000, 3, 0x5401, 0x00201006, 0x06030006, 6},
      {"16-byte setting moves longs", 0x06010000, 0x06040000, 2, 0x5C01, 0x06010008, 0x06040008, 8},
      {"cache-through mirrors", 0x26010000, 0x26050000, 2, 0x5801, 0x26010008, 0x26050008, 8},
  };
  for (const DmaCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t* sourceRam = (c.source & 0x07F00000) == 0x00200000 ? machine->ramLow : machine->ramHigh;
    for (uint32_t i = 0; i < 32; ++i)
      sourceRam[(c.source + i) & 0xFFFFF] = static_cast<uint8_t>(0x40 + i);
    cpu.WriteRegister(0x1B0, 4, 1); // DME
    cpu.WriteRegister(0x180, 4, c.source);
    cpu.WriteRegister(0x184, 4, c.destination);
    cpu.WriteRegister(0x188, 4, c.count);
    cpu.WriteRegister(0x18C, 4, c.chcr);
    EXPECT_EQ(cpu.dma[0].SAR, c.sourceAfter);
    EXPECT_EQ(cpu.dma[0].DAR, c.destinationAfter);
    EXPECT_EQ(cpu.dma[0].TCR, 0u);
    EXPECT_EQ(cpu.dma[0].CHCR, c.chcr | 2);
    for (uint32_t i = 0; i < c.bytes; ++i)
      EXPECT_EQ(machine->ramHigh[(c.destination + i) & 0xFFFFF], 0x40 + i) << "byte " << i;
    EXPECT_EQ(machine->ramHigh[(c.destination + c.bytes) & 0xFFFFF], 0) << "one past the end";
    cpu.WriteRegister(0x18C, 4, 0); // clear TE for the next case
  }
}

TEST_F(OnChip, DmaAddressModes) {
  uint8_t* ram = machine->ramHigh;
  for (uint32_t i = 0; i < 8; ++i)
    ram[0x10000 + i] = static_cast<uint8_t>(i + 1);
  cpu.WriteRegister(0x1B0, 4, 1);
  // Fixed source, decrementing destination: byte 1 everywhere, moving down.
  cpu.WriteRegister(0x190, 4, 0x06010000);
  cpu.WriteRegister(0x194, 4, 0x06020007);
  cpu.WriteRegister(0x198, 4, 4);
  cpu.WriteRegister(0x19C, 4, 0x8001); // DM 2, SM 0, byte
  EXPECT_EQ(cpu.dma[1].SAR, 0x06010000u);
  EXPECT_EQ(cpu.dma[1].DAR, 0x06020003u);
  for (uint32_t i = 4; i < 8; ++i)
    EXPECT_EQ(ram[0x20000 + i], 1) << i;
  EXPECT_EQ(ram[0x20003], 0);
  // Decrementing source into a fixed destination: the last unit moved stays.
  cpu.WriteRegister(0x19C, 4, 0);
  cpu.WriteRegister(0x190, 4, 0x06010006);
  cpu.WriteRegister(0x194, 4, 0x06030000);
  cpu.WriteRegister(0x198, 4, 3);
  cpu.WriteRegister(0x19C, 4, 0x2401); // SM 2, word
  EXPECT_EQ(cpu.dma[1].SAR, 0x06010000u);
  EXPECT_EQ(ram[0x30000], 3); // the word at 0x06010002
  EXPECT_EQ(ram[0x30001], 4);
}

TEST_F(OnChip, DmaCountZeroMovesTwoToTheTwentyFourUnits) {
  machine->ramHigh[0x10000] = 0x5A;
  cpu.WriteRegister(0x1B0, 4, 1);
  cpu.WriteRegister(0x180, 4, 0x06010000);
  cpu.WriteRegister(0x184, 4, 0x06100000);
  cpu.WriteRegister(0x188, 4, 0);
  cpu.WriteRegister(0x18C, 4, 0x4001); // fixed source, incrementing byte destination
  EXPECT_EQ(cpu.dma[0].DAR, 0x07100000u);
  EXPECT_EQ(machine->ramHigh[0xFFFFF], 0x5A); // every byte of the wrapped RAM
}

TEST_F(OnChip, DmaRunsOnlyWhenEnabledAndNotFinished) {
  machine->ramHigh[0x10000] = 0x99;
  struct Case {
    const char* name;
    uint32_t dmaor, chcr;
  };
  const Case cases[] = {
      {"DME clear", 0, 0x0001},
      {"DE clear", 1, 0x0000},
      {"address error flagged", 1 | 4, 0x0001},
      {"NMI flagged", 1 | 2, 0x0001},
  };
  for (const Case& c : cases) {
    cpu.DMAOR = c.dmaor; // the flags can only be set by the hardware
    cpu.dma[0] = {0x06010000, 0x06020000, 1, 0, 0};
    cpu.WriteRegister(0x18C, 4, c.chcr);
    EXPECT_EQ(machine->ramHigh[0x20000], 0) << c.name;
    EXPECT_EQ(cpu.dma[0].TCR, 1u) << c.name;
    EXPECT_EQ(cpu.dma[0].CHCR & 2, 0u) << c.name;
  }
  // Setting DME starts a channel that is waiting.
  cpu.DMAOR = 0;
  cpu.WriteRegister(0x18C, 4, 0x0001);
  cpu.WriteRegister(0x1B0, 4, 1);
  EXPECT_EQ(machine->ramHigh[0x20000], 0x99);
  EXPECT_EQ(cpu.dma[0].CHCR, 0x0003u);
  // A set TE stops a second run until software writes it 0.
  machine->ramHigh[0x20000] = 0;
  cpu.dma[0].TCR = 1;
  cpu.WriteRegister(0x18C, 4, 0x0003);
  EXPECT_EQ(machine->ramHigh[0x20000], 0);
  cpu.WriteRegister(0x18C, 4, 0x0001);
  EXPECT_EQ(machine->ramHigh[0x20000], 0x99);
  // Software cannot set TE: writing it 1 while clear starts the channel.
  machine->ramHigh[0x20000] = 0;
  cpu.WriteRegister(0x18C, 4, 0x0000);
  cpu.dma[0] = {0x06010000, 0x06020000, 1, 0, 0};
  cpu.WriteRegister(0x18C, 4, 0x0003);
  EXPECT_EQ(machine->ramHigh[0x20000], 0x99);
  EXPECT_EQ(cpu.dma[0].TCR, 0u);
}

TEST_F(OnChip, DmaEndInterrupts) {
  cpu.sr = 0x40; // mask 4
  cpu.WriteRegister(0xE2, 2, 0x0600); // IPRA: DMA level 6
  cpu.WriteRegister(0x1A0, 4, 0x60);
  cpu.WriteRegister(0x1A8, 4, 0x61);
  cpu.WriteRegister(0x1B0, 4, 1);
  cpu.WriteRegister(0x190, 4, 0x06010000);
  cpu.WriteRegister(0x194, 4, 0x06020000);
  cpu.WriteRegister(0x198, 4, 1);
  cpu.WriteRegister(0x19C, 4, 0x5805); // channel 1 with IE
  EXPECT_EQ(cpu.interruptPending, 1);
  EXPECT_EQ(cpu.pendingSource, 5);
  EXPECT_EQ(cpu.pendingVector, 0x61);
  EXPECT_EQ(cpu.pendingLevel, 6);
  cpu.WriteRegister(0x180, 4, 0x06010000);
  cpu.WriteRegister(0x184, 4, 0x06020000);
  cpu.WriteRegister(0x188, 4, 1);
  cpu.WriteRegister(0x18C, 4, 0x5805); // channel 0 wins at the same level
  EXPECT_EQ(cpu.pendingSource, 4);
  EXPECT_EQ(cpu.pendingVector, 0x60);
  cpu.WriteRegister(0x18C, 4, 0x5804); // clearing TE hands over to channel 1
  EXPECT_EQ(cpu.pendingSource, 5);
  cpu.WriteRegister(0x19C, 4, 0x5800);
  EXPECT_EQ(cpu.interruptPending, 0);
}
